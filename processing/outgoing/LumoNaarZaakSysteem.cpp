/*
 * Turns one incoming XML item into StUF messages for a case system and writes the codes it hands
 * back into the database. Initialiseer has to run first: it reads the settings, the item's keys
 * and the module that the actions rely on. Each action (NieuweZaak, WijzigZaak, AanbiedenDocument,
 * AanvragenBarcode) then composes a text, posts it with Verstuur and has VerwerkAntwoord judge the
 * reply; all but WijzigZaak finish by storing codes through SchrijfTerug. The steps pass their
 * results on in members, chiefly FGegenereerdeIdentificatie, FIntZaakcode and FMelding, so their
 * order matters. FTransportFout carries the reason why an action stopped or sent nothing.
 */
#include "outgoing/LumoNaarZaakSysteem.h"

#include <charconv>
#include <functional>

#include "Antwoordbericht.h"
#include "BerichtBestanden.h"
#include "DataFuncties.h"
#include "DataModule.h"
#include "KoppelingWebservice.h"
#include "OnleesbareInvoer.h"
#include "RequestContext.h"
#include "Rtl.h"
#include "SqlText.h"
#include "Tekenset.h"
#include "ToepOp.h"
#include "VerstuurBericht.h"
#include "WebserviceVOSK.h"
#include "outgoing/VraagberichtDocument.h"
#include "outgoing/VraagberichtIdentificatie.h"
#include "outgoing/VraagberichtLvo.h"
#include "outgoing/VraagberichtNieuweZaak.h"
#include "outgoing/VraagberichtWijzigZaak.h"

namespace {

constexpr const char* kBron = "TObjLumoNaarZaakSysteem";

// The result holds only digits and perhaps a minus sign, so the queries below can join it to their
// text without quotes.
std::string Decimaal(std::int64_t getal) { return std::to_string(getal); }

// The module and key of the first related case column that is not NULL.
struct TGerelateerd {
  const char* Kolom;
  // ZoekGerelateerdeZaak turns this number into the letter kept in FModule, and Initialiseer later
  // turns that letter back into a number for ToepOp.
  int Module;
};

}  // namespace

TObjLumoNaarZaakSysteem::TObjLumoNaarZaakSysteem(TRequestContext& context) : context_(context) {}

TObjLumoNaarZaakSysteem::~TObjLumoNaarZaakSysteem() = default;

// Letters match in either case. An empty or unknown letter gives zsGeen, which LeesBericht treats
// like an ordinary case: the item's own module text and key are then used without a lookup.
std::uint8_t TObjLumoNaarZaakSysteem::BepaalZaaksoort(const std::string& module) {
  if (AnsiSameText(module, "IT")) return zsInspectietraject;
  if (AnsiSameText(module, "H")) return zsHandhaving;
  if (AnsiSameText(module, "W")) return zsOmgevingsvergunning;
  if (AnsiSameText(module, "E")) return zsMilieuvergunning;
  if (AnsiSameText(module, "K")) return zsKlacht;
  if (AnsiSameText(module, "O")) return zsOverigeVergunning;
  return zsGeen;
}

// Reads a key strictly: the trimmed text must be one decimal number that fits 32 bits, or the
// result is -1, the value for "no key" throughout this class. So "+12" gives 12, while "12a", an
// empty text and "3000000000" (above 2147483647) all give -1.
std::int32_t TObjLumoNaarZaakSysteem::LeesSleutel(const std::string& tekst) {
  std::string_view getal = TrimView(tekst);
  if (!getal.empty() && getal.front() == '+') {
    // std::from_chars does not accept a leading plus, so it is taken off here. Without the test on
    // the next line "+-5" would then read as -5.
    getal.remove_prefix(1);
    if (!getal.empty() && getal.front() == '-') return -1;
  }
  std::int32_t waarde = -1;
  const char* eind = getal.data() + getal.size();
  const auto [rest, fout] = std::from_chars(getal.data(), eind, waarde, 10);
  // The comparison with eind refuses text after the number: from_chars stops at the "a" of "12a"
  // and reports no error for it.
  if (getal.empty() || fout != std::errc() || rest != eind) return -1;
  return waarde;
}

// Prepares the object for one item. LeesBericht must come before the ToepOp part, because it
// settles FModule, for an inspection or complaint by way of a database lookup.
void TObjLumoNaarZaakSysteem::Initialiseer(TFrmDataModule& dataModule, TXMLItem* element, const std::string& sectie,
                                           const std::string& charset, bool lvoModus) {
  TObjAanvraagTag::Initialiseer(dataModule, context_);
  FSectie = sectie;
  FCharset = charset;
  FLvoModus = lvoModus ? 1 : 0;
  FElement = element;

  // A setting is on only when it reads "T", in either case; any other text counts as off.
  const auto aan = [&](const char* item) {
    return AnsiSameText(dataModule.LeesInitialisatie(sectie, item, "L").AlsTekst(), "T");
  };
  // Kept in the shared context, where Verstuur and BewaarUitgaandBericht read it too; this one
  // switch governs the saving of incoming items, outgoing messages and replies.
  context_.BewaarBerichten = aan("SaveBericht");
  FTestAntwoord = aan("LoadBericht");
  // Decides where codes come from. In Methode 1 an identification is requested before the message
  // goes out; otherwise the code is taken from the melding in the reply.
  FMethode1 = dataModule.LeesInitialisatie(sectie, "Methode", "N1").AlsGeheel() == 1;
  FVerzendwijze = vsKennisgeving;

  if (context_.BewaarBerichten && element != nullptr) {
    element->LineBreaks = false;  // the document is saved on one line
    BewaarBericht(MaakBerichtBestandsnaam(BerichtRichting::VanLumoNaarTava, *context_.Clock), element->AsString(),
                  dataModule.GeefMapSaveBericht());
  }
  LeesBericht();

  TToepOp& toepOp = context_.ToepOp;
  toepOp.Module = TToepOp::LetterNaarModule(FModule);
  toepOp.SubModule = 0;
  // Number 13 is folded into module 7 with submodule 1, and a plain 7 gets submodule 2. The else
  // keeps a folded 13 from being taken for a plain 7. SchrijfIntZaakcode uses the pair to find the
  // key column and the table.
  if (toepOp.Module == 7) {
    toepOp.SubModule = 2;
  } else if (toepOp.Module == 13) {
    toepOp.Module = 7;
    toepOp.SubModule = 1;
  }
}

// Spreads the item's single "sleutel" over four keys, depending on the case kind and the action.
// All four start at -1, so a key that does not apply is recognisable later, as in the
// FInspectieKey test of NieuweZaak.
void TObjLumoNaarZaakSysteem::LeesBericht() {
  FZaakKey = FKlachtKey = FInspectieKey = FDocumentKey = -1;
  const std::string module = ItemTekst(FElement, "module");
  FZaaksoort = BepaalZaaksoort(module);
  const std::int32_t sleutel = LeesSleutel(ItemTekst(FElement, "sleutel"));
  // For an inspection or complaint FModule and FZaakKey come from the related case in the
  // database, not from the item; the item's own key goes to FInspectieKey or FKlachtKey.
  if (FZaaksoort == zsInspectietraject) {
    FInspectieKey = sleutel;
    ZoekInspectieZaak();
  } else if (FZaaksoort == zsKlacht) {
    FKlachtKey = sleutel;
    ZoekKlachtZaak();
  } else {
    FModule = module;
    const std::string actie = ItemTekst(FElement, "actie");
    // With action D or B the key is that of a document and FZaakKey stays -1; with another action
    // it is the key of the case.
    if (AnsiSameText(actie, "D") || AnsiSameText(actie, "B")) {
      FDocumentKey = sleutel;
    } else {
      FZaakKey = sleutel;
    }
  }
  FStatus = ItemTekst(FElement, "status");
  FInhoud = ItemTekst(FElement, "inhoud");
  FDmsZaakcode = ItemTekst(FElement, "dmszaakcode");
  FIntZaakcode = ItemTekst(FElement, "intzaakcode");
}

namespace {

// Reads the first related case of a row into module letter and case key.
void ZoekGerelateerdeZaak(TClientDataSet& werk, const std::string& sql, std::initializer_list<TGerelateerd> kolommen,
                          const TToepOp& toepOp, std::string& module, std::int32_t& zaakKey) {
  module.clear();
  zaakKey = -1;
  OpenQuery(werk, sql);
  // Declared before the first return, so that it covers each way out of the function.
  TSluitAltijd sluit(werk);
  if (IsLeeg(werk)) return;
  for (const TGerelateerd& g : kolommen) {
    TField* veld = werk.FindField(g.Kolom);
    // A column that the table does not have is passed over just like a NULL; "select *" in the
    // queries makes that possible, since naming a missing column would fail the query itself.
    if (veld == nullptr || veld->IsNull()) continue;
    module = toepOp.ModuleNaarLetter(g.Module);
    zaakKey = veld->AsInteger();
    return;
  }
}

}  // namespace

// The list is not sorted by module number, and its order counts: an inspection with both
// DnKeyHandhavingen and DnKeyOvVergunningen filled gets module 3, not 2.
void TObjLumoNaarZaakSysteem::ZoekInspectieZaak() {
  ZoekGerelateerdeZaak(*FWerkDataset, "select * from TbInspecties  where DnKey = " + Decimaal(FInspectieKey),
                       {{"DnKeyBouwVergunningen", 1},
                        {"DnKeyHandhavingen", 3},
                        {"DnKeyHorecaVergunningen", 4},
                        {"DnKeyMilInrichtingen", 13},
                        {"DnKeyOmgVergunningen", 14},
                        {"DnKeyOvVergunningen", 2}},
                       context_.ToepOp, FModule, FZaakKey);
}

// Only two kinds of related case are looked for. A complaint with neither keeps an empty FModule
// and FZaakKey -1, but still has its own FKlachtKey.
void TObjLumoNaarZaakSysteem::ZoekKlachtZaak() {
  ZoekGerelateerdeZaak(*FWerkDataset, "select * from TbKlachten  where DnKey = " + Decimaal(FKlachtKey),
                       {{"DnKeyHorecaVergunningen", 4}, {"DnKeyMilInrichtingen", 13}}, context_.ToepOp, FModule,
                       FZaakKey);
}

// The kennisgeving uses the general address. There is no falling back to it for the other three
// kinds: if their own setting is empty, Verstuur posts nothing and VerwerkAntwoord reports that no
// address is set.
std::string TObjLumoNaarZaakSysteem::GeefOntvangstadres(std::uint8_t berichtsoort) {
  const char* item = "Ontvangstadres";
  switch (berichtsoort) {
    case vsLk01:
      item = "Ontvangstadres_Asynchroon";
      break;
    case vsDi02:
      item = "Ontvangstadres_VrijeBerichten";
      break;
    case vsLv01:
      item = "Ontvangstadres_BeantwoordVraag";
      break;
    default:
      break;
  }
  return FDataModule->LeesInitialisatie(FSectie, item, "S").AlsTekst();
}

std::string TObjLumoNaarZaakSysteem::GeefSoapAction(const std::string& item) {
  return FDataModule->LeesInitialisatie(FSectie, item, "S").AlsTekst();
}

// Posts one text and returns the reply's raw bytes, empty on failure. It also leaves the address,
// status, content type, start of the body and fault text in members that VerwerkAntwoord and
// MeldMislukteVerzending read, so each reply has to be processed before the next call resets them.
std::string TObjLumoNaarZaakSysteem::Verstuur(const std::string& tekst, const std::string& soapAction,
                                              const std::string& adres) {
  std::string antwoord;
  FAntwoordContentType.clear();
  FAdres = adres;
  FHttpStatus = 0;
  FAntwoordBegin.clear();
  FAntwoordGzip = false;
  // FHttpStatus is still 0 here, which makes VerwerkAntwoord take this as no answer rather than as
  // a fault of the case system.
  if (adres.empty()) return antwoord;
  const bool proxy = AnsiSameText(FDataModule->LeesInitialisatie(FSectie, "Proxy", "L").AlsTekst(), "T");
  const bool certificaat = FDataModule->LeesInitialisatie(FSectie, "Https", "N2").AlsGeheel() == 2;
  // In test mode nothing is posted and the reply comes from a file. The address check above still
  // applies, and FHttpStatus stays 0.
  if (FTestAntwoord) {
    return Trim(LeesBerichtBestand(FDataModule->GeefMapSaveBericht(), std::string(AntwoordBerichtBestand)));
  }
  std::string fout;
  VerstuurBericht(adres, soapAction, tekst, proxy, certificaat, fout, FWerkDataset, FCharset, antwoord,
                  &FAntwoordContentType, &FHttpStatus);
  if (FHttpStatus != 0) {
    // Read whole in its own encoding, so that its start is cut at a
    // character's end.
    const std::string_view inhoud = antwoord.empty() ? fout : antwoord;
    FAntwoordBegin = InhoudAlsLogTekst(inhoud, FAntwoordContentType, LogBeginLengte);
    FAntwoordGzip = IsGzip(inhoud);
  }
  if (context_.BewaarBerichten) {
    const std::string map = FDataModule->GeefMapSaveBericht();
    BewaarBericht(MaakBerichtBestandsnaam(BerichtRichting::VanZaakNaarTava, *context_.Clock), antwoord, map);
    // A fault text gets a message file of its own beside the reply, written before the conversion
    // below changes its bytes.
    if (!fout.empty()) {
      BewaarBericht(MaakBerichtBestandsnaam(BerichtRichting::VanZaakNaarTava, *context_.Clock), fout, map);
    }
  }
  // A fault text is read in the system's own single-byte text as the reply
  // itself is; the message file above keeps its bytes.
  FTransportFout = NaarEigenTekenset(fout, KiesTekenset(fout, FAntwoordContentType));
  return antwoord;
}

// Judges a reply in three stages: an empty one, one that is not accepted, and the code in an
// accepted one. The code members are replaced only at the very end, so any earlier return leaves
// their old values. Callers that store the melding as a code pass meldingIsCode as true, to have
// it checked.
TVerwerkingsResultaat TObjLumoNaarZaakSysteem::VerwerkAntwoord(const std::string& antwoord, std::uint8_t berichtsoort,
                                                               bool meldingIsCode) {
  TObjAntwoordbericht lezer;
  FFoutcode.clear();
  FFoutomschrijving.clear();
  if (antwoord.empty()) {
    // Nothing came from the case system (no connection, no name, a time-out,
    // a TLS failure, a reply not taken whole, an empty reply): no fault of
    // its own to read.
    if (FHttpStatus == 0 || FTransportFout.empty()) {
      // The order matters: MeldMislukteVerzending rewrites FTransportFout into the full reason,
      // which the next line copies. Copying first would give a description without the message
      // kind and address, and would fill the field that the reason itself is built from.
      MeldMislukteVerzending(vrGeenAntwoord, berichtsoort);
      FFoutomschrijving = FTransportFout;
      return vrGeenAntwoord;
    }
    // An HTTP answer did arrive, but its content is in the fault text, which may hold the case
    // system's own fault. It is read before the reason is composed, so that the code and
    // description can be included in it.
    const TVerwerkingsResultaat resultaat = lezer.LeesFout(FTransportFout, FFoutcode, FFoutomschrijving);
    MeldMislukteVerzending(resultaat, berichtsoort);
    return resultaat;
  }
  // A reply is read in the system's own single-byte text, its encoding
  // found as a request's (one the converter does not know reads as
  // Windows-1252). A reply to be read as UTF-8 that is not is not taken:
  // each byte that is no UTF-8 would read as "?".
  const TTekensetKeuze tekenset = KiesTekenset(antwoord, FAntwoordContentType);
  const bool geenUtf8 = tekenset.Utf8 && tekenset.Ongeldig != std::string_view::npos;
  lezer.FOnleesbaar = geenUtf8 ? ZoekTekensetFout(tekenset) : std::string();
  const TVerwerkingsResultaat resultaat =
      geenUtf8 ? vrOnbekendAntwoord : lezer.LeesAntwoord(NaarEigenTekenset(antwoord, tekenset));
  if (!lezer.FOnleesbaar.empty()) {
    const TLogSink& log = FDataModule->LogSink();
    if (log) log(4, kBron, "Antwoord van het zaaksysteem niet gelezen: " + lezer.FOnleesbaar);
  }
  // Has to precede MeldMislukteVerzending below, which quotes these two fields in the reason.
  if (resultaat == vrFout) {
    FFoutcode = lezer.Foutcode();
    FFoutomschrijving = lezer.Foutomschrijving();
  }
  if (resultaat != vrGeaccepteerd) {
    MeldMislukteVerzending(resultaat, berichtsoort);
    return resultaat;
  }
  // The code that the reply hands out is taken only as the case system
  // wrote it.
  const bool melding = berichtsoort == vsKennisgeving;
  const std::string& code = melding ? lezer.FMelding : lezer.FIdentificatie;
  // A melding is checked only if it will be stored, so not in Methode 1, where the identification
  // is stored instead. An empty code passes here and is dealt with by the callers: GeefZaakcode
  // and AanbiedenDocument put a text in its place, while VraagLangeZaakcode and
  // GenereerVerplichteIdentificatie make it a fault.
  if ((!melding || (meldingIsCode && !FMethode1)) && !code.empty()) {
    std::string geschreven = code;
    if (code.find('?') != std::string::npos || BevatOnbezetteByte(code)) {
      // "?" is also what a character that Windows-1252 lacks reads as: the
      // reply is read once more with such characters marked.
      TObjAntwoordbericht gemerkt;
      // A code such as "Z?1" may hold a real question mark or a lost character. Only the check
      // uses this second reading; the value stored below still comes from the first.
      gemerkt.LeesAntwoord(NaarEigenTekensetGemerkt(antwoord, tekenset), true);
      geschreven = melding ? gemerkt.FMelding : gemerkt.FIdentificatie;
    }
    if (const std::string fout = TObjAntwoordbericht::ZoekCodeFout(geschreven); !fout.empty()) {
      const std::string wat = berichtsoort == vsLv01 ? "de zaakidentificatie" : melding ? "de melding" : "de identificatie";
      FTransportFout = "Code van het zaaksysteem niet overgenomen: " + wat + " " + QuoteSqlText(LogbaarBegin(code)) +
                       " in het antwoord op " + Berichtcode(berichtsoort) + " " + fout;
      FFoutomschrijving = FTransportFout;
      const TLogSink& log = FDataModule->LogSink();
      if (log) log(4, kBron, FTransportFout);
      // The case system did accept the message, yet the action ends as a fault, and the return
      // before the switch keeps the refused code out of the members.
      return vrFout;
    }
  }
  // Each kind fills its own member: the melding, the requested identification or the long case
  // code. A reply to an Lk01 stores nothing, because its code was requested beforehand.
  switch (berichtsoort) {
    case vsKennisgeving:
      if (!FMethode1) FMelding = lezer.FMelding;
      break;
    case vsDi02:
      FGegenereerdeIdentificatie = lezer.FIdentificatie;
      break;
    case vsLv01:
      FIntZaakcode = lezer.FIdentificatie;
      break;
    default:
      break;
  }
  return resultaat;
}

// Builds the full reason and puts it in FTransportFout. The old content of that member is itself
// input, for the case without an HTTP status, so call this once per reply. The branches run from
// the earliest cause to the latest: test reply, no address, no HTTP answer, and an HTTP answer
// with its details.
void TObjLumoNaarZaakSysteem::MeldMislukteVerzending(TVerwerkingsResultaat resultaat, std::uint8_t berichtsoort) {
  std::string reden = resultaat == vrFout             ? "Foutantwoord van het zaaksysteem op "
                      : resultaat == vrOnbekendAntwoord ? "Antwoord van het zaaksysteem niet herkend op "
                                                        : "Geen antwoord van het zaaksysteem op ";
  reden += Berichtcode(berichtsoort);
  if (FTestAntwoord) {
    reden += " (testantwoord " + std::string(AntwoordBerichtBestand) + ")";
  } else if (FAdres.empty()) {
    reden += ": geen ontvangstadres ingesteld";
  } else if (FHttpStatus == 0) {
    reden += " van " + FAdres + ": " + (FTransportFout.empty() ? std::string("geen HTTP-antwoord") : FTransportFout);
  } else {
    reden += " van " + FAdres + ": HTTP " + std::to_string(FHttpStatus);
    // For status 302 with an empty, uncompressed body and no fault read, the text ends in "HTTP
    // 302 (doorverwijzing, niet gevolgd), zonder inhoud".
    if (FHttpStatus >= 300 && FHttpStatus <= 399) reden += " (doorverwijzing, niet gevolgd)";
    // A compressed body that was not asked for (the post accepts none).
    if (FAntwoordGzip) reden += GzipNietGevraagd;
    // The case system's own reason, which a body that is printed over many
    // lines may hold beyond its start.
    if (!FFoutcode.empty() || !FFoutomschrijving.empty()) {
      const char* tussen = FFoutcode.empty() || FFoutomschrijving.empty() ? "" : " ";
      reden += ", reden: " + LogbaarBegin(FFoutcode + tussen + FFoutomschrijving);
    }
    reden += FAntwoordBegin.empty() ? std::string(", zonder inhoud")
                                    : ", begin van de inhoud: " + FAntwoordBegin;
  }
  FTransportFout = reden;
}

// Asks for an identification, where objectSoort 0 stands for a case and 1 for a document; the same
// value picks the SOAP action setting. Accepted does not guarantee a code, as no message may have
// been made or the reply may lack one. Use GenereerVerplichteIdentificatie where the code is
// needed.
TVerwerkingsResultaat TObjLumoNaarZaakSysteem::GenereerIdentificatie(std::uint8_t objectSoort) {
  const std::string tekst = MaakIdentificatieBericht(objectSoort);
  if (tekst.empty()) return vrGeaccepteerd;
  const std::string item = "HTTPSoapAction_genereer" + GeefIdentificatieSoort(objectSoort) + "Identificatie_Di02";
  const std::string antwoord = Verstuur(tekst, GeefSoapAction(item), GeefOntvangstadres(vsDi02));
  return VerwerkAntwoord(antwoord, vsDi02);
}

// Exchanges the short FDmsZaakcode for the long FIntZaakcode and stores it at once, in its own
// transaction. It therefore stays stored if a later step of the document action fails.
TVerwerkingsResultaat TObjLumoNaarZaakSysteem::VraagLangeZaakcode() {
  const std::string tekst = MaakLangeZaakcodeBericht();
  if (tekst.empty()) return vrGeaccepteerd;
  const std::string antwoord = Verstuur(tekst, GeefSoapAction("HTTPSoapAction_zakLv01"), GeefOntvangstadres(vsLv01));
  const TVerwerkingsResultaat resultaat = VerwerkAntwoord(antwoord, vsLv01);
  if (resultaat != vrGeaccepteerd) return resultaat;
  if (FIntZaakcode.empty()) {
    FTransportFout = "Geen zaakidentificatie ontvangen op zakLv01 voor zaak " + FDmsZaakcode;
    return vrFout;
  }
  return SchrijfIntZaakcode(FDmsZaakcode, FIntZaakcode);
}

// Starts from the document, since the item gives no case key with it, and writes the long code
// only to a row whose short code equals kort. First the inspection behind the document's visit is
// tried, then the case in the current module. The lookups run before the transaction; only the
// update is inside it.
TVerwerkingsResultaat TObjLumoNaarZaakSysteem::SchrijfIntZaakcode(const std::string& kort, const std::string& lang) {
  TClientDataSet& werk = *FWerkDataset;
  // An empty result becomes -1, as does text that is no valid number, so the tests below need only
  // one value for a missing link.
  const auto sleutel = [&](const std::string& sql) {
    const std::string waarde = GeefStringUitSql(werk, sql, "");
    return waarde.empty() ? std::int64_t{-1} : std::int64_t{LeesSleutel(waarde)};
  };
  std::string sql;
  // The inspection route: the document's visit, its inspection and that
  // inspection's short code.
  const std::int64_t bezoek =
      sleutel("select dnkeyinspbezoeken from TbCorrespondentie where dnkey = " + Decimaal(FDocumentKey));
  if (bezoek != -1) {
    const std::int64_t inspectie =
        sleutel("select dnkeyinspecties from TbInspBezoeken where dnkey = " + Decimaal(bezoek));
    // An inspection with a different short code is no fault here: sql stays empty and the case
    // route below gets its turn.
    if (inspectie != -1 &&
        AnsiSameText(GeefStringUitSql(werk, "select dvdmszaakcode from TbInspecties where dnkey = " + Decimaal(inspectie), ""),
                     kort)) {
      sql = "update TbInspecties set DVINTZAAKCODE = :code where dnkey = " + Decimaal(inspectie);
    }
  }
  // Otherwise the case route: the document's case in the current module.
  if (sql.empty()) {
    const int module = context_.ToepOp.Module;
    const int subModule = context_.ToepOp.SubModule;
    const std::string keyKolom = TToepOp::GeefKeyKolom(module, subModule);
    const std::string tabel = TToepOp::GeefTabel(module, subModule);
    const std::string dmsKolom = TToepOp::GeefDmsKolom(module);
    const std::string correspondentie = "correspondentie " + Decimaal(FDocumentKey);
    // Table and column names cannot be bound as parameters and are joined into the SQL text, so an
    // empty one has to stop here before it yields a broken statement.
    if (keyKolom.empty() || tabel.empty() || dmsKolom.empty()) {
      FTransportFout = "Zaakidentificatie niet geschreven: module " + std::to_string(module) + " heeft geen zaaktabel";
      return vrFout;
    }
    const std::int64_t zaak =
        sleutel("select " + keyKolom + " from TbCorrespondentie where dnkey = " + Decimaal(FDocumentKey));
    if (zaak == -1) {
      FTransportFout = "Zaakidentificatie niet geschreven: " + correspondentie + " hoort bij geen zaak in " + tabel;
      return vrFout;
    }
    const std::string code =
        GeefStringUitSql(werk, "select " + dmsKolom + " from " + tabel + " where DnKey = " + Decimaal(zaak), "");
    // Keeps the long code from landing on another case than the one it was requested for. Both
    // codes go into the reason, so the difference can be seen.
    if (!AnsiSameText(code, kort)) {
      FTransportFout = "Zaakidentificatie niet geschreven: de zaak van " + correspondentie + " heeft zaakcode " +
                       QuoteSqlText(code) + ", niet " + QuoteSqlText(kort);
      return vrFout;
    }
    sql = "update " + tabel + " set DVINTZAAKCODE = :code where dnkey = " + Decimaal(zaak);
  }
  // A long code that is not written is not sent on either.
  const bool geschreven = SchrijfTerug("DVINTZAAKCODE", [&] {
    int aantal = 0;
    return VoerSqlUitMetParameter(FDataModule->CmdTemp, sql, aantal, lang);
  });
  return geschreven ? vrGeaccepteerd : vrFout;
}

// The Maak methods below call this before they return, so a message is on file before it is posted
// and stays there when the post fails.
void TObjLumoNaarZaakSysteem::BewaarUitgaandBericht(const std::string& tekst) {
  if (!context_.BewaarBerichten || tekst.empty()) return;
  BewaarBericht(MaakBerichtBestandsnaam(BerichtRichting::VanTavaNaarZaak, *context_.Clock), tekst,
                FDataModule->GeefMapSaveBericht());
}

// An empty result means there is no message; the reason is then in FTransportFout and the caller
// returns vrFout. FVerzendwijze, and in Methode 1 the identification, must be set beforehand.
std::string TObjLumoNaarZaakSysteem::MaakNieuweZaakBericht() {
  if (FZaaksoort == zsKlacht) {
    FTransportFout = "Geen bericht: een klacht krijgt geen nieuwe-zaakbericht";
    return {};
  }
  std::unique_ptr<TObjVraagberichtNieuweZaak> composer =
      FZaaksoort == zsInspectietraject ? std::make_unique<TObjVraagberichtNieuweInspectie>(context_)
                                       : std::make_unique<TObjVraagberichtNieuweZaak>(context_);
  composer->ZetIdentificatie(FGegenereerdeIdentificatie);
  const std::string tekst = composer->MaakBerichttekst(
      *FDataModule, FVerzendwijze, {.ZaakKey = FZaakKey, .InspectieKey = FInspectieKey, .KlachtKey = FKlachtKey});
  if (tekst.empty()) FTransportFout = composer->GeenBerichtReden();
  BewaarUitgaandBericht(tekst);
  return tekst;
}

// FLvoModus is tested first and so goes before the inspection and complaint composers. Each
// composer gets the same set of keys, in which those that do not apply are -1.
std::string TObjLumoNaarZaakSysteem::MaakWijzigZaakBericht() {
  // In StUF-LVO mode the status message, whatever the case kind.
  std::unique_ptr<TObjVraagbericht> composer;
  if (FLvoModus != 0) {
    composer = std::make_unique<TObjVraagberichtWijzigZaakLVO305>(context_);
  } else if (FZaaksoort == zsInspectietraject) {
    composer = std::make_unique<TObjVraagberichtWijzigInspectie>(context_);
  } else if (FZaaksoort == zsKlacht) {
    composer = std::make_unique<TObjVraagberichtWijzigKlacht>(context_);
  } else {
    composer = std::make_unique<TObjVraagberichtWijzigZaak>(context_);
  }
  const std::string tekst =
      composer->MaakBerichttekst(*FDataModule, FVerzendwijze,
                                 {.Status = FStatus, .ZaakKey = FZaakKey, .InspectieKey = FInspectieKey,
                                  .KlachtKey = FKlachtKey});
  if (tekst.empty()) FTransportFout = composer->GeenBerichtReden();
  BewaarUitgaandBericht(tekst);
  return tekst;
}

// In Methode 1 the document is named by its identification and the case by its long code, both
// arranged by VoorbereidenDocument. Otherwise only the short case code goes along, as the
// document's code is still to come from the reply.
std::string TObjLumoNaarZaakSysteem::MaakDocumentBericht() {
  TObjVraagberichtAanbiedenDocument composer(context_);
  const std::string tekst =
      FMethode1 ? composer.MaakBerichttekst(*FDataModule, vsKennisgeving,
                                            {.Status = FStatus,
                                             .CorrespondentieKey = FDocumentKey,
                                             .Inhoud = FInhoud,
                                             .DocumentIdentificatie = FGegenereerdeIdentificatie,
                                             .ZaakIdentificatie = FIntZaakcode,
                                             .Bekend = FDocumentGecodeerd})
                : composer.MaakBerichttekst(*FDataModule, vsKennisgeving,
                                            {.Status = FStatus,
                                             .CorrespondentieKey = FDocumentKey,
                                             .Inhoud = FInhoud,
                                             .ZaakIdentificatie = FDmsZaakcode});
  if (tekst.empty()) FTransportFout = composer.GeenBerichtReden();
  BewaarUitgaandBericht(tekst);
  return tekst;
}

std::string TObjLumoNaarZaakSysteem::MaakBarcodeBericht() {
  TObjVraagberichtAanvragenBarcode composer(context_);
  const std::string tekst = composer.MaakBerichttekst(*FDataModule, vsLk01,
                                                      {.CorrespondentieKey = FDocumentKey,
                                                       .DocumentIdentificatie = FGegenereerdeIdentificatie,
                                                       .ZaakIdentificatie = FIntZaakcode});
  if (tekst.empty()) FTransportFout = composer.GeenBerichtReden();
  BewaarUitgaandBericht(tekst);
  return tekst;
}

// Unlike the composing methods above, this one and the next set no reason for an empty text,
// because their callers treat that as accepted.
std::string TObjLumoNaarZaakSysteem::MaakIdentificatieBericht(std::uint8_t objectSoort) {
  TObjVraagberichtGenereerIdentificatie composer(context_);
  const std::string tekst = composer.MaakBerichttekst(*FDataModule, vsDi02, {.ObjectSoort = objectSoort});
  BewaarUitgaandBericht(tekst);
  return tekst;
}

std::string TObjLumoNaarZaakSysteem::MaakLangeZaakcodeBericht() {
  TObjVraagberichtLangeZaakcode composer(context_);
  const std::string tekst = composer.MaakBerichttekst(*FDataModule, vsLv01, {.Zaakcode = FDmsZaakcode});
  BewaarUitgaandBericht(tekst);
  return tekst;
}

// Gives the text that NieuweZaak stores as the case code. Without a melding that is literally "In
// afwachting", so that value can occur in the database and is no code of the case system.
std::string TObjLumoNaarZaakSysteem::GeefZaakcode() const {
  if (FMethode1) return FGegenereerdeIdentificatie;
  return FMelding.empty() ? std::string("In afwachting") : FMelding;
}

// Runs schrijf in one transaction and reports any failure in the log and in both reason members.
// The callback returns an empty text on success; with any other text false goes to the
// transaction, so that nothing of the group is kept. A failure of the write itself is reported
// before one of the commit.
bool TObjLumoNaarZaakSysteem::SchrijfTerug(const std::string& wat, const std::function<std::string()>& schrijf) {
  std::string fout;
  const std::string commitFout = FDataModule->Session().InEenTransactie([&] {
    fout = schrijf();
    return fout.empty();
  });
  if (fout.empty()) fout = commitFout;
  if (fout.empty()) return true;
  FTransportFout = "Schrijven van " + wat + " mislukt: " + fout;
  FFoutomschrijving = FTransportFout;
  const TLogSink& log = FDataModule->LogSink();
  if (log) log(1, kBron, FTransportFout);
  return false;
}

// Sends a new case and stores its codes. A vrFout from the last step does not mean that nothing
// was sent: by then the case system has already accepted the message.
TVerwerkingsResultaat TObjLumoNaarZaakSysteem::NieuweZaak() {
  std::string soapActionItem = "HTTPSoapAction_zakLk02";
  FVerzendwijze = vsKennisgeving;
  if (FMethode1) {
    if (!FDataModule->DbVanaf314) {
      // Methode 1 needs the internal case code of version 3.1.4: the case is
      // accepted without a message, as it always was.
      FTransportFout = "Methode 1 vereist databaseversie 3.1.4: geen bericht verstuurd";
      return vrGeaccepteerd;
    }
    // Set before the text is composed, because it also decides the form of the message, the
    // receiving address and how the reply is read.
    FVerzendwijze = vsLk01;
    soapActionItem = "HTTPSoapAction_zakLk01";
    // Without an identification of the case system no zakLk01 goes out.
    const TVerwerkingsResultaat identificatie = GenereerVerplichteIdentificatie(0);
    if (identificatie != vrGeaccepteerd) return identificatie;
  }

  const std::string tekst = MaakNieuweZaakBericht();
  if (tekst.empty()) return vrFout;

  const std::string antwoord =
      Verstuur(tekst, GeefSoapAction(soapActionItem), GeefOntvangstadres(FVerzendwijze));
  const TVerwerkingsResultaat resultaat = VerwerkAntwoord(antwoord, FVerzendwijze, true);
  if (resultaat != vrGeaccepteerd) return resultaat;

  // Codes that the database refuses are not the case's: the action is a
  // fault, with both codes or neither written.
  const std::string code = GeefZaakcode();
  // The inspection key is tested, not FZaakKey, because an inspection can also have the key of its
  // related case. Testing FZaakKey first would write the inspection's codes over that case.
  const bool geschreven =
      FInspectieKey != -1
          ? SchrijfTerug("de zaakcodes van inspectie " + Decimaal(FInspectieKey),
                         [&] { return ZetInspectieZaakcodes(FInspectieKey, code, FGegenereerdeIdentificatie, FMethode1); })
          : SchrijfTerug("de zaakcodes van zaak " + Decimaal(FZaakKey),
                         [&] { return ZetZaakcodes(FZaakKey, code, FGegenereerdeIdentificatie, FMethode1); });
  return geschreven ? resultaat : vrFout;
}

TVerwerkingsResultaat TObjLumoNaarZaakSysteem::WijzigZaak() {
  // A change needs no code of the case system's own: there is no test of the
  // database version. In Methode 1 it goes as Lk01, also in StUF-LVO mode.
  std::string soapActionItem = FLvoModus != 0 ? "HTTPSoapAction_lvo305" : "HTTPSoapAction_zakLk02";
  FVerzendwijze = vsKennisgeving;
  // This overrides only the kind, SOAP action and address. The composer is still chosen by
  // FLvoModus in MaakWijzigZaakBericht.
  if (FMethode1) {
    FVerzendwijze = vsLk01;
    soapActionItem = "HTTPSoapAction_zakLk01";
  }
  const std::string tekst = MaakWijzigZaakBericht();
  if (tekst.empty()) return vrFout;
  const std::string antwoord = Verstuur(tekst, GeefSoapAction(soapActionItem), GeefOntvangstadres(FVerzendwijze));
  // Nothing is written back.
  return VerwerkAntwoord(antwoord, FVerzendwijze);
}

TVerwerkingsResultaat TObjLumoNaarZaakSysteem::AanbiedenDocument() {
  if (FMethode1 && !FDataModule->DbVanaf314) {
    // Methode 1 needs the internal document code of version 3.1.4: the
    // document is accepted without a message, as it always was.
    FTransportFout = "Methode 1 vereist databaseversie 3.1.4: geen bericht verstuurd";
    return vrGeaccepteerd;
  }
  // Must come before the message is composed: it makes sure of the case code and, in Methode 1,
  // fills FGegenereerdeIdentificatie, both of which go into the text.
  const TVerwerkingsResultaat voorbereid = VoorbereidenDocument();
  if (voorbereid != vrGeaccepteerd) return voorbereid;
  // The document offer goes as a kennisgeving, also in Methode 1.
  FVerzendwijze = vsKennisgeving;
  const std::string tekst = MaakDocumentBericht();
  if (tekst.empty()) return vrFout;
  const std::string antwoord =
      Verstuur(tekst, GeefSoapAction("HTTPSoapAction_edcLk02"), GeefOntvangstadres(vsKennisgeving));
  const TVerwerkingsResultaat resultaat = VerwerkAntwoord(antwoord, vsKennisgeving, true);
  if (resultaat != vrGeaccepteerd) return resultaat;
  // The question mark is put in after VerwerkAntwoord, so the code check there does not see it.
  // Outside Methode 1 it is stored as the document code, marking a document that was accepted
  // without a code.
  if (FMelding.empty()) FMelding = "?";
  return SchrijfDocumentcodes() ? resultaat : vrFout;
}

// Ensures that the document can be sent. Outside Methode 1 a short case code is enough; in Methode
// 1 both a long case code and a document identification are needed, and whichever is lacking is
// requested in that order.
TVerwerkingsResultaat TObjLumoNaarZaakSysteem::VoorbereidenDocument() {
  FDocumentGecodeerd = false;
  if (!FMethode1) return DocumentZaakBekend(FDmsZaakcode, "dmszaakcode") ? vrGeaccepteerd : vrFout;
  // A case known only by its short code: its long code first. Any outcome
  // but accepted stops the action here with the zakLv01's own result and
  // reason, as at every other step (where nothing came back, vrGeenAntwoord);
  // a question that could not be made leaves no long code and stops it
  // below, before a document identification is asked for.
  if (FIntZaakcode.empty() && !FDmsZaakcode.empty()) {
    const TVerwerkingsResultaat langeCode = VraagLangeZaakcode();
    if (langeCode != vrGeaccepteerd) return langeCode;
  }
  if (!DocumentZaakBekend(FIntZaakcode, "intzaakcode")) return vrFout;
  // A document that already has a code keeps it when offered again. FDocumentGecodeerd then tells
  // the composer that it is known and keeps SchrijfDocumentcodes from writing the code again.
  FGegenereerdeIdentificatie = GeefStringUitSql(
      *FWerkDataset, "select dvintdoccode from TbCorrespondentie where dnkey = " + Decimaal(FDocumentKey), "");
  FDocumentGecodeerd = !FGegenereerdeIdentificatie.empty();
  if (FDocumentGecodeerd) return vrGeaccepteerd;
  return GenereerVerplichteIdentificatie(1);
}

// A code of blanks only counts as missing. The parameter bron serves just to name the missing
// field in the reason.
bool TObjLumoNaarZaakSysteem::DocumentZaakBekend(const std::string& zaakIdentificatie, std::string_view bron) {
  if (!IsBlankText(zaakIdentificatie)) return true;
  FTransportFout = "Geen bericht: geen zaakidentificatie (" + std::string(bron) + ") voor correspondentie " +
                   Decimaal(FDocumentKey);
  return false;
}

// Closes the gap left by GenereerIdentificatie, which also returns accepted when no message was
// made or when the reply held no identification.
TVerwerkingsResultaat TObjLumoNaarZaakSysteem::GenereerVerplichteIdentificatie(std::uint8_t objectSoort) {
  const TVerwerkingsResultaat resultaat = GenereerIdentificatie(objectSoort);
  if (resultaat != vrGeaccepteerd) return resultaat;
  // Without an identification of the case system the case or document cannot
  // be named: no message, and no empty code written over its row.
  if (FGegenereerdeIdentificatie.empty()) {
    const std::string soort = GeefIdentificatieSoort(objectSoort);
    FTransportFout = "Geen " + AnsiLowerCase(soort) + "identificatie ontvangen op genereer" + soort + "Identificatie_Di02";
    return vrFout;
  }
  return resultaat;
}

bool TObjLumoNaarZaakSysteem::SchrijfDocumentcodes() {
  const std::string waar = " where dnkey = " + Decimaal(FDocumentKey);
  // The document is marked sent together with its code, or not at all.
  return SchrijfTerug("de documentcodes van correspondentie " + Decimaal(FDocumentKey), [&] {
    int aantal = 0;
    std::string fout;
    // The sent mark is written only from the same database version that Methode 1 requires; on an
    // older one just DVDMSDOCCODE is updated.
    if (FDataModule->DbVanaf314) {
      fout = VoerSqlUitMetParameter(FDataModule->CmdTemp,
                                    "update TbCorrespondentie set DLINHOUDISNAARDMS = :waarde" + waar, aantal, "T");
    }
    // Returning a text here skips the code update and makes SchrijfTerug undo the group. The
    // column name in front shows which of the updates failed.
    if (!fout.empty()) return "DLINHOUDISNAARDMS: " + fout;
    if (FMethode1) {
      if (!FDocumentGecodeerd) {
        fout = VoerSqlUitMetParameter(FDataModule->CmdTemp, "update TbCorrespondentie set DVINTDOCCODE = :code" + waar,
                                      aantal, FGegenereerdeIdentificatie);
      }
      return fout.empty() ? fout : "DVINTDOCCODE: " + fout;
    }
    fout = VoerSqlUitMetParameter(FDataModule->CmdTemp, "update TbCorrespondentie set DVDMSDOCCODE = :code" + waar,
                                  aantal, FMelding);
    return fout.empty() ? fout : "DVDMSDOCCODE: " + fout;
  });
}

// Requests a barcode for a document. Unlike AanbiedenDocument it does not ask for a missing long
// case code, so the item itself has to bring it, and it requests a new identification without
// looking for a stored one.
TVerwerkingsResultaat TObjLumoNaarZaakSysteem::AanvragenBarcode() {
  if (!FMethode1) {
    FTransportFout = "Een barcode wordt alleen in Methode 1 aangevraagd: geen bericht verstuurd";
    return vrFout;
  }
  if (!FDataModule->DbVanaf314) {
    FTransportFout = "Methode 1 vereist databaseversie 3.1.4: geen bericht verstuurd";
    return vrGeaccepteerd;
  }
  // No identification is asked for a document that could not be sent.
  if (!DocumentZaakBekend(FIntZaakcode, "intzaakcode")) return vrFout;
  FVerzendwijze = vsLk01;
  const TVerwerkingsResultaat identificatie = GenereerVerplichteIdentificatie(1);
  if (identificatie != vrGeaccepteerd) return identificatie;
  const std::string tekst = MaakBarcodeBericht();
  if (tekst.empty()) return vrFout;
  const std::string antwoord = Verstuur(tekst, GeefSoapAction("HTTPSoapAction_edcLk01"), GeefOntvangstadres(vsLk01));
  const TVerwerkingsResultaat resultaat = VerwerkAntwoord(antwoord, vsLk01);
  if (resultaat != vrGeaccepteerd) return resultaat;
  return SchrijfBarcodeAanvraag() ? resultaat : vrFout;
}

// One statement sets the status text and both document codes, so they change together. The
// identification is passed twice because :dmscode and :intcode each need a value; codes already
// stored for the document are replaced.
bool TObjLumoNaarZaakSysteem::SchrijfBarcodeAanvraag() {
  return SchrijfTerug("de barcode-aanvraag van correspondentie " + Decimaal(FDocumentKey), [&] {
    int aantal = 0;
    return VoerSqlUitMetParameters(FDataModule->CmdTemp,
                                   "update TbCorrespondentie set DVDMSBARCODE = 'Is aangevraagd', "
                                   "DVDMSDOCCODE = :dmscode, DVINTDOCCODE = :intcode where dnkey = " +
                                       Decimaal(FDocumentKey),
                                   aantal, FGegenereerdeIdentificatie, FGegenereerdeIdentificatie);
  });
}
