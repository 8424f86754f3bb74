// The process's own settings, read from "TAVA.INI" in the folder of the web
// server's executable: where to log and at which level, the folders for saved
// messages and busy markers, the web-service folder, the namespace of the
// published service description, and the configured web services, each with
// the database it couples to.
//
// A loaded configuration is an immutable snapshot. A reload builds a new one
// and puts it in place whole; a request keeps the snapshot it started with,
// and the web services it holds stay valid as long as anyone holds them.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// One configured web service: a section of "TAVA.INI" named in [WebServices].
struct TWebService {
  std::string Omschrijving;   // description; a web service without one is not kept
  std::string Dll;            // the coupling module: the web-service folder and the Dll entry
  std::string Driver;         // database driver code
  std::string Host;           // database host
  int Port = 1521;            // database port
  std::string Instance;       // database instance or service name
  std::string Database;       // database name
  std::string User;           // the User entry, deciphered
  std::string Password;       // the Password entry, deciphered
  std::string Name;           // DllFileName without its extension: the key of the web service
  std::string DllFileName;    // the file name part of Dll
  std::string UserAsWritten;  // the User entry as written
  std::string Kop1, Kop2;     // read, not used
  // The pass phrase of the TLS client key as written: cipher text, deciphered
  // only when the TLS layer asks for it.
  std::string CertificaatWachtwoord;

  // Dll := path; DllFileName := its file name; Name := that without extension.
  void SetDll(const std::string& path);
  // Description and Dll are set and the file Dll exists.
  bool IsGeldig() const;
};

class TtpvConfiguratie {
 public:
  static constexpr std::string_view DefaultListenAddress = "127.0.0.1";
  static constexpr int DefaultPort = 80;
  static constexpr std::string_view DefaultWebServicesMap = "WebServices";
  static constexpr std::string_view DefaultTargetNameSpace = "http://tempuri.org/";

  std::string ListenAddress;   // [TavaServer] ListenAddress
  int Port = 0;                // [TavaServer] Port
  std::string WebServicesMap;  // ExePath + [TavaServer] WebServicesMap, with trailing "/"
  // The kept web services in file order. Two may share a Name; the first counts.
  std::vector<std::shared_ptr<const TWebService>> WebServices;
  // The first kept web service; none after a failed load.
  std::shared_ptr<const TWebService> HuidigeWebService;
  std::string TargetNameSpace;  // [TavaServer] TargetNameSpace
  std::string ExePath;          // the executable's folder, with trailing "/"
  int LogLevel = 0;             // [Log] Level
  std::string LogBestand;       // [Log] Bestand: the log file
  std::vector<std::string> TestData;  // keys of [TestData] with a true value; not used
  std::string MapSaveBericht;         // [Log] MapSaveBericht: folder of saved messages
  std::string MapOloZaakBenBezig;     // [Log] MapOloZaakBenBezig: folder of busy markers

  // The start of a reload: this configuration with empty lists and no current
  // web service; the other fields keep their values.
  TtpvConfiguratie Create() const;

  // Reads iniName in exePath. True when at least one web service was kept.
  // On failure the fields read before the failing step hold their new values
  // and the others their old ones.
  bool Load(const std::string& iniName, const std::string& exePath);

  // The first web service whose Name equals the module file's name without
  // its extension, without regard to case; none when no name matches.
  std::shared_ptr<const TWebService> ZoekWebService(std::string_view dllFileName) const;
};

// The process's configuration: the snapshot in force and its reloads.
class TConfiguratieHouder {
 public:
  // The snapshot in force; null before the first load.
  std::shared_ptr<const TtpvConfiguratie> Snapshot() const;
  // Builds a new snapshot from the one in force (TtpvConfiguratie::Create),
  // loads iniName into it and puts it in place, also when the load fails.
  // Reloads run one at a time. Returns the result of the load.
  bool Load(const std::string& iniName);
  // The folder "TAVA.INI" is looked for in; empty (the default) means the
  // folder of the running executable.
  void SetExePath(std::string exePath);

 private:
  mutable std::mutex snapshotLock_;
  std::shared_ptr<const TtpvConfiguratie> snapshot_;  // guarded by snapshotLock_
  std::mutex reloadLock_;                             // one reload at a time
  std::string exePath_;                               // guarded by reloadLock_
};

// The process's one configuration holder, made on first use.
TConfiguratieHouder& Configuratie();
