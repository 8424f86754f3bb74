#include "WorkerSupport.h"

#include <fstream>
#include <sstream>

#include "Log.h"
#include "ModulePath.h"

TTestLog& TTestLog::Get() {
  static TTestLog log;
  return log;
}

TTestLog::TTestLog() : bestand_(map_.Path() + "tava.log") {}

std::size_t TTestLog::Markeer() const { return ReadFile(bestand_).size(); }

std::vector<std::string> TTestLog::Regels(std::size_t mark, const std::string& bron) const {
  const std::string inhoud = ReadFile(bestand_);
  std::vector<std::string> regels;
  std::istringstream in(mark <= inhoud.size() ? inhoud.substr(mark) : std::string());
  std::string regel;
  while (std::getline(in, regel)) {
    if (!regel.empty() && regel.back() == '\r') regel.pop_back();
    const std::size_t sep = regel.find(" ! ");
    if (sep == std::string::npos) continue;
    regel = regel.substr(sep + 3);
    if (bron.empty() || regel.rfind(bron + " - ", 0) == 0) regels.push_back(regel);
  }
  return regels;
}

TExeMap::TExeMap() { map_.MakeFolder("WebServices"); }

std::string TExeMap::Module(const std::string& naam, const std::string& inhoud) const {
  return map_.Write("WebServices/" + naam, inhoud);
}

void TExeMap::SchrijfIni(const std::vector<std::string>& modules, const TTestDatabase* database,
                         const std::vector<std::string>& log) const {
  TTavaIni ini;
  ini.Log = {"Level=7", "Bestand=" + TTestLog::Get().Bestand()};
  ini.Log.insert(ini.Log.end(), log.begin(), log.end());
  for (std::size_t i = 0; i < modules.size(); ++i) {
    TWebService dienst = database != nullptr ? database->WebService() : TTavaIni::ZonderDatabase();
    dienst.Omschrijving = "Lumo " + modules[i];
    dienst.Dll = modules[i];
    ini.Diensten.emplace_back("Dienst" + std::to_string(i), dienst);
  }
  ini.Schrijf(map_.Path());
}

std::unique_ptr<TConfiguratieHouder> TExeMap::Houder() const {
  auto houder = std::make_unique<TConfiguratieHouder>();
  houder->SetExePath(map_.Path());
  return houder;
}

std::string EigenModuleNaam() { return ExtractFileName(OwnModuleFileName()); }
