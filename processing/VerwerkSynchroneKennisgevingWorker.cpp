#include "VerwerkSynchroneKennisgevingWorker.h"

#include "AanvraagBericht.h"
#include "BerichtBestanden.h"
#include "Rtl.h"

namespace {
constexpr const char* kKlasseNaam = "TVerwerkSynchroneKennisgevingWorker";
}  // namespace

TVerwerkSynchroneKennisgevingWorker::TVerwerkSynchroneKennisgevingWorker(TWorkerOmgeving omgeving,
                                                                         TBerichtVerwerkers verwerkers)
    : TWorkerAlgemeen(std::move(omgeving)), verwerkers_(std::move(verwerkers)) {
  FNaam = kKlasseNaam;
}

void TVerwerkSynchroneKennisgevingWorker::Initialiseer(const std::string& name) {
  TWorkerAlgemeen::Initialiseer(name);
  RegistreerVersie("Koppeling ZAAK");
}

std::string TVerwerkSynchroneKennisgevingWorker::Execute(std::string_view requestText, std::string_view contentType) {
  Log(4, "Execute");
  TRequestContext& context = Context();
  context.BewaarBerichten = false;
  context.ToepOp.Module = 0;
  context.ToepOp.SubModule = 0;

  TObjAanvraagBericht bericht(context, verwerkers_, Snapshot());
  // Without a usable database the answer is a Fo02 in "ISO-8859-1".
  if (FStatus == wsGeenFout) bericht.Initialiseer(*FDataModule);

  if (!TestInvoerberichtAlgemeen(TrimView(requestText))) return bericht.MaakAntwoord(vrFout, bsOnbekend);

  const TBerichtSoort soort = bericht.BepaalBerichtsoort(requestText, contentType);
  // A request that cannot be taken as it was read is refused by its handler
  // (nothing is stored or sent); the reason is logged here, once.
  if (const std::string& fout = bericht.LeesFout(); !fout.empty()) Log(4, "Foute invoer: " + fout);
  TVerwerkingsResultaat resultaat = vrFout;
  switch (soort) {
    case bsZakLk02:
    case bsEdcLk02:
      resultaat = bericht.VerwerkZaakSysteemBericht(soort);
      break;
    case bsNieuweZaak:
    case bsWijzigZaak:
    case bsAanbiedenDocument:
    case bsAanvragenBarcode:
      resultaat = bericht.VerwerkLumoBericht(soort);
      break;
    case bsOnbekend:
    case bsZakLa01:
      BewaarZaakVerzoek(*FDataModule, BerichtRichting::VanOnbekendNaarTava, requestText, Clock());
      break;
  }
  if (!bericht.LogTekst().empty()) Log(4, bericht.LogTekst());
  return bericht.MaakAntwoord(resultaat, soort);
}

bool TVerwerkSynchroneKennisgevingWorker::TestInvoerberichtAlgemeen(std::string_view text) {
  Log(4, "TestInvoerberichtAlgemeen");
  if (text.empty()) {
    Log(4, "Foute invoer: PcsXmlBericht is leeg");
    ZetFout(wsLeegBericht);
    return false;
  }
  if (FStatus != wsGeenFout) {
    ZetFout(FStatus);
    return false;
  }
  TVersion& versie = Context().Versie;
  versie.Create(FDataModule->ConLumo);
  if (!versie.IsMinimaal("3.1.0")) {
    ZetFout(wsDatabaseVersie);
    return false;
  }
  FDataModule->ZetDatabaseVersie(versie);
  return true;
}
