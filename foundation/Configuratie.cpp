/*
 * Loads the settings of the process from an ini file into a fresh object and publishes that object
 * whole, so readers never see a half-read configuration. The holder copies the snapshot in force,
 * empties its lists, fills the copy from disk and swaps the pointer. Lookups by module name then
 * run on a snapshot without a lock. The two mutexes are taken in a fixed order, reloadLock_ before
 * snapshotLock_, and the second is not held while the file is read.
 */
#include "Configuratie.h"

#include <utility>

#include "Crypt.h"
#include "IniFile.h"
#include "ModulePath.h"
#include "TextUtils.h"

void TWebService::SetDll(const std::string& path) {
  Dll = path;
  DllFileName = ExtractFileName(path);
  Name = FileNameWithoutExtension(DllFileName);
}

bool TWebService::IsGeldig() const { return !Omschrijving.empty() && !Dll.empty() && FileExists(Dll); }

// Load appends to WebServices and TestData, so a copy that kept its entries would list them twice
// after a reload. Clearing drops only the copy's references; the old snapshot keeps its services.
TtpvConfiguratie TtpvConfiguratie::Create() const {
  TtpvConfiguratie next = *this;
  next.WebServices.clear();
  next.HuidigeWebService.reset();
  next.TestData.clear();
  return next;
}

bool TtpvConfiguratie::Load(const std::string& iniName, const std::string& exePath) {
  ExePath = exePath.empty() ? std::string() : IncludeTrailingSlash(NormalisePathSeparators(exePath));
  const std::string fileName = ExePath + iniName;
  if (!FileExists(fileName)) return false;
  const std::optional<TIniFile> ini = TIniFile::FromFile(fileName);
  if (!ini) return false;

  ListenAddress = ini->ReadString("TavaServer", "ListenAddress", DefaultListenAddress);
  Port = ini->ReadInteger("TavaServer", "Port", DefaultPort);
  WebServicesMap = IncludeTrailingSlash(
      ExePath + NormalisePathSeparators(ini->ReadString("TavaServer", "WebServicesMap", DefaultWebServicesMap)));
  // Leaving here skips the [Log] entries below, so after a failed reload the log level and paths
  // stay those of the previous snapshot.
  if (!DirectoryExists(WebServicesMap)) return false;

  TargetNameSpace = ini->ReadString("TavaServer", "TargetNameSpace", DefaultTargetNameSpace);
  LogLevel = ini->ReadInteger("Log", "Level", 0);
  LogBestand = NormalisePathSeparators(ini->ReadString("Log", "Bestand", ""));
  MapSaveBericht = NormalisePathSeparators(ini->ReadString("Log", "MapSaveBericht", ""));
  MapOloZaakBenBezig = NormalisePathSeparators(ini->ReadString("Log", "MapOloZaakBenBezig", ""));

  for (const std::string& key : ini->ReadSection("TestData")) {
    if (ini->ReadBool("TestData", key, false)) TestData.push_back(key);
  }

  for (const std::string& section : ini->ReadSection("WebServices")) {
    // Each key plays two parts: its value switches the web service on, and its name is the section
    // that holds the details.
    if (!ini->ReadBool("WebServices", section, false)) continue;
    auto service = std::make_shared<TWebService>();
    service->Omschrijving = ini->ReadString(section, "Omschrijving", "");
    service->SetDll(WebServicesMap + NormalisePathSeparators(ini->ReadString(section, "Dll", "")));
    service->Driver = ini->ReadString(section, "Driver", "");
    service->Host = ini->ReadString(section, "Host", "");
    service->Port = ini->ReadInteger(section, "Port", 1521);
    service->Instance = ini->ReadString(section, "Instance", "");
    service->Database = ini->ReadString(section, "Database", "");
    service->UserAsWritten = ini->ReadString(section, "User", "");
    // Text that is not hexadecimal does not stop the load; the field then holds the text of
    // DecryptionError.
    service->User = Decrypt(service->UserAsWritten);
    service->Password = Decrypt(ini->ReadString(section, "Password", ""));
    service->Kop1 = ini->ReadString(section, "Kop1", "");
    service->Kop2 = ini->ReadString(section, "Kop2", "");
    service->CertificaatWachtwoord = ini->ReadString(section, "CertificaatWachtwoord", "");
    if (service->IsGeldig()) WebServices.push_back(std::move(service));
  }

  if (WebServices.empty()) return false;
  HuidigeWebService = WebServices.front();
  return true;
}

// A full path and a bare file name both work: "/x/Zaak.dll" is looked up as "Zaak".
std::shared_ptr<const TWebService> TtpvConfiguratie::ZoekWebService(std::string_view dllFileName) const {
  const std::string name = FileNameWithoutExtension(ExtractFileName(dllFileName));
  for (const auto& service : WebServices) {
    if (AnsiSameText(service->Name, name)) return service;
  }
  return nullptr;
}

std::shared_ptr<const TtpvConfiguratie> TConfiguratieHouder::Snapshot() const {
  std::lock_guard lock(snapshotLock_);
  return snapshot_;
}

bool TConfiguratieHouder::Load(const std::string& iniName) {
  std::lock_guard reload(reloadLock_);
  const std::shared_ptr<const TtpvConfiguratie> current = Snapshot();
  auto next = std::make_shared<TtpvConfiguratie>(current ? current->Create() : TtpvConfiguratie());
  const bool loaded = next->Load(iniName, exePath_.empty() ? ExecutableFolder() : exePath_);
  std::lock_guard lock(snapshotLock_);
  snapshot_ = std::move(next);
  return loaded;
}

// Waits for a running reload and takes effect at the next Load; the snapshot in force keeps its
// ExePath.
void TConfiguratieHouder::SetExePath(std::string exePath) {
  std::lock_guard reload(reloadLock_);
  exePath_ = std::move(exePath);
}
