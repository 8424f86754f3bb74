#include "VerwerkSynchroneKennisgevingWorker.h"

#include "AanvraagBericht.h"
#include "BerichtBestanden.h"
#include "Rtl.h"

namespace {
constexpr const char* kKlasseNaam = "TVerwerkSynchroneKennisgevingWorker";

// The kind of a request as the log names it.
std::string BerichtsoortNaam(TBerichtSoort soort) {
  switch (soort) {
    case bsZakLk02:
      return "een zakLk02";
    case bsEdcLk02:
      return "een edcLk02";
    case bsNieuweZaak:
      return "actie A";
    case bsWijzigZaak:
      return "actie W";
    case bsAanbiedenDocument:
      return "actie D";
    case bsAanvragenBarcode:
      return "actie B";
    default:
      return "een onbekend bericht";
  }
}

}  // namespace

TVerwerkSynchroneKennisgevingWorker::TVerwerkSynchroneKennisgevingWorker(TWorkerOmgeving omgeving,
                                                                         TBerichtVerwerkers verwerkers)
    : TWorkerAlgemeen(std::move(omgeving)), verwerkers_(std::move(verwerkers)) {
  FNaam = kKlasseNaam;
}

void TVerwerkSynchroneKennisgevingWorker::Initialiseer(const std::string& name) {
  try {
    TWorkerAlgemeen::Initialiseer(name);
    RegistreerVersie("Koppeling ZAAK");
  } catch (const std::exception& fout) {
    Afgebroken(fout);
  }
}

std::string TVerwerkSynchroneKennisgevingWorker::Execute(std::string_view requestText, std::string_view contentType,
                                                        std::string_view contentEncoding) {
  try {
    return VerwerkVerzoek(requestText, contentType, contentEncoding);
  } catch (const std::exception& fout) {
    Afgebroken(fout);
  }
}

void TVerwerkSynchroneKennisgevingWorker::Afgebroken(const std::exception& fout) const {
  // The request ends with the HTTP 500 page; the caller tries again.
  try {
    Log(1, std::string("Verzoek afgebroken met HTTP 500: ") + fout.what());
  } catch (const std::exception&) {
    // A log that cannot be written must not hide the exception itself.
  }
  throw EVerzoekAfgebroken(fout.what());
}

std::string TVerwerkSynchroneKennisgevingWorker::VerwerkVerzoek(std::string_view requestText,
                                                                std::string_view contentType,
                                                                std::string_view contentEncoding) {
  Log(4, "Execute");
  TRequestContext& context = Context();
  context.BewaarBerichten = false;
  context.ToepOp.Module = 0;
  context.ToepOp.SubModule = 0;

  TObjAanvraagBericht bericht(context, verwerkers_, Snapshot());
  // Without a usable database the answer is a Fo02 in "ISO-8859-1".
  antwoordCharset_ = "ISO-8859-1";
  if (FStatus == wsGeenFout) bericht.Initialiseer(*FDataModule);
  // The answer, with the encoding it is written in kept for its header.
  const auto antwoord = [&](TVerwerkingsResultaat resultaat, TBerichtSoort soort) {
    std::string tekst = bericht.MaakAntwoord(resultaat, soort);
    antwoordCharset_ = bericht.Charset();
    return tekst;
  };

  if (!TestInvoerberichtAlgemeen(TrimView(requestText))) return antwoord(vrFout, bsOnbekend);

  const TBerichtSoort soort = bericht.BepaalBerichtsoort(requestText, contentType, contentEncoding);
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
      if (bericht.LeesFout().empty()) Log(4, bericht.OnbekendReden());
      BewaarZaakVerzoek(*FDataModule, BerichtRichting::VanOnbekendNaarTava, requestText, Clock());
      break;
  }
  if (!bericht.LogTekst().empty()) {
    Log(4, bericht.LogTekst());
  } else if (resultaat != vrGeaccepteerd && soort != bsOnbekend && soort != bsZakLa01 && bericht.LeesFout().empty()) {
    // Every fault answer leaves its reason; a handler that gave none is
    // named at least.
    Log(4, "Foutantwoord zonder reden van de verwerking van " + BerichtsoortNaam(soort));
  }
  return antwoord(resultaat, soort);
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
    Log(4, "Databaseversie '" + versie.Versie + "' is lager dan 3.1.0: het bericht wordt niet verwerkt");
    ZetFout(wsDatabaseVersie);
    return false;
  }
  FDataModule->ZetDatabaseVersie(versie);
  return true;
}
