// The base of the message workers. A worker lives for one request: it is
// created, set up with Initialiseer, runs its request and is freed. The
// set-up makes sure the configuration is loaded, applies the configured log
// file and level, finds the configured web service of the running module and
// opens a data module with a connection of its own. What failed is kept as
// the worker's status; a status other than 0 makes the request's answer a
// fault.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Configuratie.h"
#include "DataModule.h"
#include "RequestContext.h"
#include "VoskParser.h"

enum TWorkerStatus : std::uint8_t {
  wsGeenFout = 0,
  wsConfiguratie = 1,    // the configuration file could not be loaded
  wsWebService = 2,      // no configured web service belongs to the running module
  wsConnectie = 3,       // the data module could not connect to the database
  wsLeegBericht = 7,     // empty request
  wsDatabaseVersie = 10  // database version below 3.1.0
};

// Where a worker finds the process's objects. Every member left empty means
// the process's own: the configuration holder Configuratie(), the system
// clock, the running module's file.
struct TWorkerOmgeving {
  TConfiguratieHouder* Configuratie = nullptr;
  const TClock* Clock = nullptr;
  std::string ModuleBestand;
};

class TWorkerAlgemeen {
 public:
  explicit TWorkerAlgemeen(TWorkerOmgeving omgeving = {});
  // Frees the data module (closing its connection), then the parser.
  virtual ~TWorkerAlgemeen();
  TWorkerAlgemeen(const TWorkerAlgemeen&) = delete;
  TWorkerAlgemeen& operator=(const TWorkerAlgemeen&) = delete;

  // The set-up; Name is the worker's class name, the source of its log lines.
  virtual void Initialiseer(const std::string& name);

  // Writes a line to the process log with the worker's class name as source.
  void Log(int level, std::string_view text) const;
  bool HeeftFout() const { return FStatus != wsGeenFout; }
  // The error number of the status: 1 gives 100, 3 200, 7 300, 10 204, any
  // other 999.
  int FoutNummer() const;
  // Sets the status and writes its error number into the attached status
  // element, when there is one.
  void ZetFout(TWorkerStatus status);
  // The version embedded in the running module's own file; "" when the file
  // cannot be had.
  std::string DllVersie() const;
  // Records the module's version in the settings table under the section
  // (item "Versienummer"); nothing when the status is not 0.
  void RegistreerVersie(const std::string& sectie);

  TWorkerStatus Status() const { return FStatus; }
  TFrmDataModule* DataModule() const { return FDataModule.get(); }
  TVoskParser* Parser() const { return FParser.get(); }
  TRequestContext& Context() { return FContext; }
  const TClock& Clock() const { return *clock_; }
  // The configuration snapshot the worker started with; none before the
  // set-up reached it.
  const std::shared_ptr<const TtpvConfiguratie>& Snapshot() const { return snapshot_; }
  // The running module's file name without its folder.
  std::string ModuleNaam() const;

 protected:
  // Declared before the data module, which is freed first.
  std::unique_ptr<TVoskParser> FParser;
  std::unique_ptr<TFrmDataModule> FDataModule;
  TWorkerStatus FStatus = wsGeenFout;
  TXMLItem* FStatusItem = nullptr;  // not owned; none here
  std::string FNaam = "TWorkerAlgemeen";

 private:
  TConfiguratieHouder* configuratie_;
  const TClock* clock_;
  std::string moduleBestand_;
  std::shared_ptr<const TtpvConfiguratie> snapshot_;
  TRequestContext FContext;
};

// The running module's file name without its folder.
std::string DllNaam();
