#include "TavaIni.h"

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

#include "Crypt.h"

namespace {

void Sectie(std::string& text, const std::string& naam, const std::vector<std::string>& regels) {
  if (regels.empty()) return;
  text += "[" + naam + "]\n";
  for (const std::string& regel : regels) text += regel + "\n";
}

}  // namespace

TWebService TTavaIni::ZonderDatabase() {
  TWebService dienst;
  dienst.Driver = "PGS";
  dienst.Host = "127.0.0.1";
  dienst.Port = 1;
  dienst.Database = "lumo";
  dienst.User = "lumo";
  dienst.Password = "x";
  return dienst;
}

std::string TTavaIni::Text() const {
  std::string text;
  if (!Commentaar.empty()) text += "; " + Commentaar + "\n";
  Sectie(text, "TavaServer", Server);
  Sectie(text, "Log", Log);
  std::vector<std::string> lijst;
  for (const auto& [naam, dienst] : Diensten) lijst.push_back(naam + "=1");
  Sectie(text, "WebServices", lijst);
  for (const auto& [naam, dienst] : Diensten) {
    std::vector<std::string> regels{"Omschrijving=" + dienst.Omschrijving, "Dll=" + dienst.Dll};
    if (!dienst.Driver.empty()) {
      regels.push_back("Driver=" + dienst.Driver);
      regels.push_back("Host=" + dienst.Host);
      regels.push_back("Port=" + std::to_string(dienst.Port));
      if (!dienst.Instance.empty()) regels.push_back("Instance=" + dienst.Instance);
      regels.push_back("Database=" + dienst.Database);
      regels.push_back("User=" + (dienst.UserAsWritten.empty() ? dienst.User : dienst.UserAsWritten));
      regels.push_back("Password=" + Encrypt(dienst.Password));
    }
    if (!dienst.CertificaatWachtwoord.empty()) regels.push_back("CertificaatWachtwoord=" + dienst.CertificaatWachtwoord);
    Sectie(text, naam, regels);
  }
  return text;
}

std::string TTavaIni::Schrijf(const std::string& folder) const {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += "TAVA.INI";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << Text();
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
  }
  chmod(path.c_str(), 0600);
  return path;
}
