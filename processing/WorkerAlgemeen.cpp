#include "WorkerAlgemeen.h"

#include <mutex>

#include "DataFuncties.h"
#include "Log.h"
#include "ModulePath.h"
#include "ModuleVersie.h"
#include "ProcesVerwerking.h"

namespace {

// The first worker that finds no configuration loads it; the others wait
// for that load and use its result.
std::mutex eersteLadingLock;

}  // namespace

TWorkerAlgemeen::TWorkerAlgemeen(TWorkerOmgeving omgeving)
    : configuratie_(omgeving.Configuratie != nullptr ? omgeving.Configuratie : &Configuratie()),
      clock_(omgeving.Clock != nullptr ? omgeving.Clock : &SystemClock()),
      moduleBestand_(std::move(omgeving.ModuleBestand)),
      FContext(*clock_) {}

TWorkerAlgemeen::~TWorkerAlgemeen() {
  // A busy marker never outlives the request that took it.
  StopProcesVerwerking(FContext);
  FDataModule.reset();
  FParser.reset();
}

void TWorkerAlgemeen::Initialiseer(const std::string& name) {
  FNaam = name;
  // Numbers are written with "." by locale-free code everywhere; there is no
  // process-wide separator to set.
  FStatus = wsGeenFout;
  FParser = std::make_unique<TVoskParser>();

  {
    std::lock_guard lock(eersteLadingLock);
    if (configuratie_->Snapshot() == nullptr && !configuratie_->Load("TAVA.INI")) {
      FStatus = wsConfiguratie;
      return;
    }
  }
  snapshot_ = configuratie_->Snapshot();

  ::Log().Open(snapshot_->LogBestand, snapshot_->LogLevel);
  Log(1, "tava.ini inlezen");
  Log(1, "bepaal dll-naam");
  const std::shared_ptr<const TWebService> webService = snapshot_->ZoekWebService(ModuleNaam());
  if (webService == nullptr) {
    Log(1, "fout");
    FStatus = wsWebService;
    return;
  }

  Log(1, "ok");
  Log(1, "maak datamodule");
  FDataModule = std::make_unique<TFrmDataModule>(*clock_, snapshot_);
  if (!FDataModule->InitDatamodule(*webService)) {
    Log(1, "fout");
    FStatus = wsConnectie;
    return;
  }
  Log(1, "ok datamodule aangemaakt en connection aanwezig");
}

void TWorkerAlgemeen::Log(int level, std::string_view text) const { ::Log().Write(level, FNaam, text); }

int TWorkerAlgemeen::FoutNummer() const {
  switch (FStatus) {
    case wsConfiguratie:
      return 100;
    case wsConnectie:
      return 200;
    case wsLeegBericht:
      return 300;
    case wsDatabaseVersie:
      return 204;
    default:
      return 999;
  }
}

void TWorkerAlgemeen::ZetFout(TWorkerStatus status) {
  FStatus = status;
  if (FStatusItem != nullptr) FStatusItem->SetText(std::to_string(FoutNummer()));
}

std::string TWorkerAlgemeen::ModuleNaam() const {
  return moduleBestand_.empty() ? DllNaam() : ExtractFileName(moduleBestand_);
}

std::string TWorkerAlgemeen::DllVersie() const {
  return BestandsVersie(moduleBestand_.empty() ? OwnModuleFileName() : moduleBestand_);
}

void TWorkerAlgemeen::RegistreerVersie(const std::string& sectie) {
  if (FStatus != wsGeenFout || FDataModule == nullptr) return;
  TClientDataSet& werk = FDataModule->TblTbWorker;
  TSluitAltijd sluit(werk);
  if (!OpenQuery(werk, InitialisatieSql(sectie, "Versienummer"))) {
    return;
  }
  const TDateTime nu = clock_->Now();
  if (IsLeeg(werk)) {
    werk.Append();
    werk.FieldByName("DVSECTIE").SetAsString(sectie);
    werk.FieldByName("DVITEM").SetAsString("Versienummer");
  } else {
    werk.First();
    // Every request rewrites this row, also two at once: it says the version
    // and the last time, so the later write wins. It is written by its key
    // alone, not found by all its old values, which another request may
    // just have changed; a refusal for any other reason is still logged.
    const TField* key = werk.FindField("DNKEY");
    if (key != nullptr && !key->IsNull()) {
      const std::int64_t sleutel = key->AsLargeInt();
      werk.Close();
      FDataModule->BewaarOpSleutel(werk.Name(), "TBINITIALISATIE", sleutel,
                                   {{"DVSTRING", TDbValue::FromString(DllVersie())},
                                    {"DDDATUM", TDbValue::FromDateTime(DateOf(nu))},
                                    {"DVINFO", TDbValue::FromString(FormatDateTime("hh:nn:ss", nu))}});
      return;
    }
    werk.Edit();
  }
  werk.FieldByName("DVSTRING").SetAsString(DllVersie());
  werk.FieldByName("DDDATUM").SetAsDateTime(DateOf(nu));
  werk.FieldByName("DVINFO").SetAsString(FormatDateTime("hh:nn:ss", nu));
  werk.Post();
}

std::string DllNaam() { return ExtractFileName(OwnModuleFileName()); }
