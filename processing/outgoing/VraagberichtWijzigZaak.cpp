/*
 * Fills the ns:object element of the case-change message and works out its values from the open
 * records, the status name and the settings. MaakObject fixes the elements and their order, and
 * the virtual getters supply the texts, so inspections and complaints reuse the layout and replace
 * the values. Both derived composers first let the base open the case, then open their own row,
 * and ZaakRecordGevonden must accept that row before the getters read it. The result description
 * takes one of two routes, a text from the settings or a Dutch sentence built here, and the status
 * name picks the text on either route.
 */
#include "outgoing/VraagberichtWijzigZaak.h"

#include "DataFuncties.h"
#include "DataModule.h"
#include "RequestContext.h"
#include "Rtl.h"
#include "SqlText.h"
#include "ToepOp.h"
#include "VoskParser.h"

namespace {

// The keys go into the SQL below as the digits of an integer, so they need no quoting, unlike the
// text code in GeefAardBesluitDmsCode.
std::string Decimaal(std::int64_t getal) { return std::to_string(getal); }

}  // namespace

// Slot 3: the change object. It carries no description, start or
// registration date and no relations: only these six children.
void TObjVraagberichtWijzigZaak::MaakObject() {
  // Set before anything else, because MaakStatus hangs its block under FObject as well.
  FObject = VoegEntiteitToe(FHuidigItem, "ns:object", "ZAK");
  VoegToe(FObject, "ns:identificatie", GeefZaakIdentificatie());
  TXMLItem* kenmerk = VoegItemToe(FObject, "ns:kenmerk");
  VoegToe(kenmerk, "ns:kenmerk", GeefKenmerk());
  VoegToe(kenmerk, "ns:bron", GeefZenderApplicatie());
  TXMLItem* resultaat = VoegItemToe(FObject, "ns:resultaat");
  VoegWaardeToe(resultaat, "ns:omschrijving", true, GeefResultaatOmschrijving());
  VoegWaardeToe(resultaat, "ns:toelichting", true, "");
  VoegWaardeToe(FObject, "ns:einddatumGepland", true, GeefEinddatumGepland());
  VoegWaardeToe(FObject, "ns:einddatum", true, GeefEinddatum());
  MaakStatus();
}

// Slot 4.
std::string TObjVraagberichtWijzigZaak::GeefMutatiesoort() { return "W"; }

// The date here is today, even when the result text names another day: a case decided on 3 March
// and reported on 10 March has 3 March in its closing sentence and 10 March as
// ns:datumStatusGezet. The description is looked up under the name as the message spells it, also
// for names that no getter below recognises.
void TObjVraagberichtWijzigZaak::MaakStatus() {
  TXMLItem* heeft = VoegEntiteitToe(FObject, "ns:heeft", "ZAKSTT");
  TXMLItem* gerelateerde = VoegEntiteitToe(heeft, "ns:gerelateerde", "STT");
  VoegToe(gerelateerde, "ns:volgnummer", "1");
  VoegWaardeToe(gerelateerde, "ns:omschrijving", true, GeefInstelling(FSectie, FStatus, "S"));
  VoegToe(heeft, "ns:datumStatusGezet", DatumTekst(Vandaag()));
}

bool TObjVraagberichtWijzigZaak::IsStatus(std::string_view naam) const { return AnsiSameText(FStatus, naam); }

TDateTime TObjVraagberichtWijzigZaak::Vandaag() const { return Klok().Today(); }

// Adds no blank between the date and the rest, so each rest must start with one: 5 March 2024 with
// " is de zaak vervallen." gives "Op 05-03-2024 is de zaak vervallen."
std::string TObjVraagberichtWijzigZaak::Zin(TDateTime datum, std::string_view rest) {
  return "Op " + FormatDateTime(TimeStampFormat::DatumTekst, datum) + std::string(rest);
}

bool TObjVraagberichtWijzigZaak::ResultaatUitInstellingen(bool alleVersies) {
  // On an older database this returns before the setting is read, so the sentences are used there
  // even when the setting is on. Passing true skips the version test, not the setting.
  if (!alleVersies && !FDataModule->DbVanaf314) return false;
  return InstellingAan(FSectie, "ResultaatOmschrijvingAfspraak");
}

std::string TObjVraagberichtWijzigZaak::GeefResultaatVanStatusItem() {
  // Closed is missing because each composer handles it before calling this. The lookup uses the
  // constant's spelling, so a message with "statusvervallen" still reads the item StatusVervallen.
  for (const std::string_view naam : {StatusNaam::Ingetrokken, StatusNaam::Vervallen, StatusNaam::InBehandeling}) {
    if (IsStatus(naam)) return GeefInstelling(FSectie, naam, "I");
  }
  return {};
}

std::string TObjVraagberichtWijzigZaak::IdentificatieVan(const TClientDataSet* record,
                                                         std::string_view dmsKolom) const {
  std::string identificatie;
  if (FDataModule->DbVanaf314) identificatie = Veld(record, "DvIntZaakCode");
  // The fallback works per record: on a newer database a row whose DvIntZaakCode is still empty is
  // identified by its DMS code, while a row with both codes goes out under the internal one.
  if (identificatie.empty()) identificatie = Veld(record, dmsKolom);
  return identificatie;
}

// Slot 12.
std::string TObjVraagberichtWijzigZaak::GeefZaakIdentificatie() {
  return IdentificatieVan(FZaakRecord, TToepOp::GeefDmsKolom(Module()));
}

// Slot 13. The pieces of a sentence are joined as they are stored: an empty
// decision kind leaves two blanks.
std::string TObjVraagberichtWijzigZaak::GeefResultaatOmschrijving() {
  // Once the settings route is chosen its answer is final: an empty text from the settings is sent
  // empty and does not fall back on the sentences below.
  if (ResultaatUitInstellingen(false)) return GeefResultaatUitInstelling();
  const bool handhaving = Module() == 3;
  if (IsStatus(StatusNaam::Afgesloten)) {
    if (handhaving) return Zin(ZaakVeldDatum("ddeinddatum"), " is de zaak afgesloten.");
    // With decision kind "verleend" and decision date 5 March 2024 this reads "Op 05-03-2024 is de
    // zaak verleend afgesloten."
    return Zin(ZaakVeldDatum("ddbesluitdatum"), " is de zaak " + ZaakVeld("dvaardbesluit") + " afgesloten.");
  }
  if (IsStatus(StatusNaam::Ingetrokken)) {
    return Zin(ZaakVeldDatum("ddingetrokken"), " is de zaak door de aanvrager ingetrokken.");
  }
  // Lapsing and resuming are dated today, whereas closing, withdrawing and blocking take their
  // date from a column of the case.
  if (IsStatus(StatusNaam::Vervallen)) return Zin(Vandaag(), " is de zaak vervallen.");
  if (IsStatus(StatusNaam::InBehandeling)) return Zin(Vandaag(), " is de zaak wederom in behandeling genomen.");
  if (IsStatus(StatusNaam::Geblokkeerd)) return Zin(ZaakVeldDatum("ddblokkering"), " is de zaak definitief afgesloten.");
  return {};
}

// Slot 14. When blocking is in use (a status "StatusGeblokkeerd" is
// configured) a case ends for good only when it is blocked: closing and
// withdrawing then send no end date.
std::string TObjVraagberichtWijzigZaak::GeefEinddatum() {
  // Read from SectieZaak and not from FSectie, and by the description of the item: an item with an
  // empty description counts as blocking not in use. With blocking in use, a closed case sends no
  // end date now, and the later StatusGeblokkeerd message sends ddblokkering.
  const bool blokkering = !GeefInstelling(SectieZaak, StatusNaam::Geblokkeerd, "S").empty();
  const bool handhaving = Module() == 3;
  if (IsStatus(StatusNaam::Afgesloten)) {
    if (blokkering) return {};
    return DatumTekst(ZaakVeldDatum(handhaving ? "ddeinddatum" : "ddbesluitdatum"));
  }
  if (IsStatus(StatusNaam::Ingetrokken)) {
    // A withdrawn enforcement case sends no end date even without blocking, although its result
    // sentence does name ddingetrokken.
    if (blokkering || handhaving) return {};
    return DatumTekst(ZaakVeldDatum("ddingetrokken"));
  }
  // Not subject to the blocking rule: a lapsed case ends today in either setup.
  if (IsStatus(StatusNaam::Vervallen)) return DatumTekst(Vandaag());
  if (IsStatus(StatusNaam::Geblokkeerd)) return DatumTekst(ZaakVeldDatum("ddblokkering"));
  return {};
}

// Slot 15.
std::string TObjVraagberichtWijzigZaak::GeefEinddatumGepland() {
  // Enforcement cases derive the planned end from the request date; the other modules send their
  // stored deadline unchanged.
  if (Module() == 3) return DatumPlusEenJaarTekst(ZaakVeldDatum("ddverzoekdatum"));
  return DatumTekst(ZaakVeldDatum("ddfataledatum"));
}

// Slot 16.
std::string TObjVraagberichtWijzigZaak::GeefResultaatUitInstelling() {
  // Closing is the one status where the modules differ: enforcement has its own settings item, the
  // others look up the code of the decision kind. A blocked case gets an empty text on this route,
  // while the sentence route does have one for it.
  if (IsStatus(StatusNaam::Afgesloten)) {
    if (Module() == 3) return GeefInstelling(FSectie, "HahResultaatOmsAfgesloten", "I");
    return GeefAardBesluitDmsCode();
  }
  return GeefResultaatVanStatusItem();
}

std::string TObjVraagberichtWijzigZaak::GeefAardBesluitDmsCode() {
  // Module 7 counts with sub-module 2 alone: 7 with sub-module 1 gives an empty text and runs no
  // query.
  const bool vergunning = Module() == 14 || Module() == 2 || (Module() == 7 && SubModule() == 2);
  if (!vergunning) return {};
  const std::string code = ZaakVeld("dvcodeaardbesluit");
  // Without a decision kind there is nothing to look up, so the query is skipped.
  if (code.empty()) return {};
  return GeefTekstUitSql("select dvdmsaardbesl from tbaardbesluit where dvcode = " + QuoteSqlText(code));
}

// Inspections.

bool TObjVraagberichtWijzigInspectie::OpenZaakRecord() {
  // The case comes first because it gives the frame; if it cannot be opened, the inspection query
  // is not run. True means that both were opened, not that a row was found: ZaakRecordGevonden
  // tests that. FInspectieRecord points at a dataset of the data module, which is not owned here.
  if (!TObjVraagberichtWijzigZaak::OpenZaakRecord()) return false;
  FInspectieRecord = &FDataModule->TblTbInspecties;
  OpenQuery(*FInspectieRecord, "select * from TbInspecties where dnkey = " + Decimaal(FInspectieKey));
  return true;
}

bool TObjVraagberichtWijzigInspectie::ZaakRecordGevonden() {
  if (!TObjVraagberichtWijzigZaak::ZaakRecordGevonden()) return false;
  // The order matters: the pointer is tested before it is used, and the dataset must be open
  // before its emptiness says anything.
  if (FInspectieRecord == nullptr || !FInspectieRecord->Active() || FInspectieRecord->IsEmpty()) {
    ZetGeenBerichtReden("Geen bericht: geen inspectie met sleutel " + Decimaal(FInspectieKey) + " in TbInspecties");
    return false;
  }
  return true;
}

std::string TObjVraagberichtWijzigInspectie::GeefKenmerk() { return GeefKenmerkInspectie(); }

// Not sent: the change object carries no description.
std::string TObjVraagberichtWijzigInspectie::GeefOmschrijving() { return GeefOmschrijvingInspectie(); }

std::string TObjVraagberichtWijzigInspectie::GeefZaakIdentificatie() {
  // Follows the same version rule as a case, but on the inspection row, so the message names the
  // inspection and not the case it belongs to.
  return IdentificatieVan(FInspectieRecord, "DVDMSZAAKCODE");
}

std::string TObjVraagberichtWijzigInspectie::GeefResultaatOmschrijving() {
  if (ResultaatUitInstellingen(false)) return GeefResultaatUitInstelling();
  if (IsStatus(StatusNaam::Afgesloten)) {
    return Zin(VeldDatum(FInspectieRecord, "ddcontrole"), " is het toezichttraject afgehandeld.");
  }
  if (IsStatus(StatusNaam::Vervallen)) return Zin(Vandaag(), " is het toezichttraject vervallen.");
  if (IsStatus(StatusNaam::InBehandeling)) {
    return Zin(Vandaag(), " is het toezichttraject wederom in behandeling genomen.");
  }
  // Withdrawn and blocked have no sentence for an inspection and end here with an empty text.
  return {};
}

std::string TObjVraagberichtWijzigInspectie::GeefEinddatum() {
  // Closing alone gives an end date: the blocking setting is not consulted, and a lapsed
  // inspection sends none, unlike a lapsed case.
  if (IsStatus(StatusNaam::Afgesloten)) return DatumTekst(VeldDatum(FInspectieRecord, "ddcontrole"));
  return {};
}

std::string TObjVraagberichtWijzigInspectie::GeefEinddatumGepland() {
  return DatumPlusEenJaarTekst(VeldDatum(FInspectieRecord, "ddrappel"));
}

std::string TObjVraagberichtWijzigInspectie::GeefResultaatUitInstelling() {
  // Other statuses share the items of the cases, so a withdrawn inspection can get a text on this
  // route though it has no sentence.
  if (IsStatus(StatusNaam::Afgesloten)) return GeefInstelling(FSectie, "InspResultaatOmsAfgesloten", "I");
  return GeefResultaatVanStatusItem();
}

// Complaints.

bool TObjVraagberichtWijzigKlacht::OpenZaakRecord() {
  // Same order as for inspections: the case for the frame, then the complaint row, whose absence
  // shows up in ZaakRecordGevonden.
  if (!TObjVraagberichtWijzigZaak::OpenZaakRecord()) return false;
  FKlachtRecord = &FDataModule->TblTbKlachten;
  OpenQuery(*FKlachtRecord, "select * from TbKlachten where dnkey = " + Decimaal(FKlachtKey));
  return true;
}

bool TObjVraagberichtWijzigKlacht::ZaakRecordGevonden() {
  if (!TObjVraagberichtWijzigZaak::ZaakRecordGevonden()) return false;
  // Must precede the test of the internal code below, since GeefZaakIdentificatie reads this
  // record.
  if (FKlachtRecord == nullptr || !FKlachtRecord->Active() || FKlachtRecord->IsEmpty()) {
    ZetGeenBerichtReden("Geen bericht: geen klacht met sleutel " + Decimaal(FKlachtKey) + " in TbKlachten");
    return false;
  }
  // The internal code is the complaint's only identification: without it the
  // case system could not tell which complaint changed.
  if (IsBlankText(GeefZaakIdentificatie())) {
    ZetGeenBerichtReden("Geen bericht: klacht met sleutel " + Decimaal(FKlachtKey) +
                        " heeft geen interne zaakcode (DvIntZaakCode)");
    return false;
  }
  return true;
}

std::string TObjVraagberichtWijzigKlacht::GeefKenmerk() { return GeefKenmerkKlacht(); }

// Not sent: the change object carries no description.
std::string TObjVraagberichtWijzigKlacht::GeefOmschrijving() { return GeefOmschrijvingKlacht(); }

// The complaint's internal code, without a second choice.
std::string TObjVraagberichtWijzigKlacht::GeefZaakIdentificatie() { return Veld(FKlachtRecord, "DvIntZaakCode"); }

// The settings' result description counts for complaints whatever the
// database version.
std::string TObjVraagberichtWijzigKlacht::GeefResultaatOmschrijving() {
  if (ResultaatUitInstellingen(true)) return GeefResultaatUitInstelling();
  if (IsStatus(StatusNaam::Afgesloten)) {
    return Zin(VeldDatum(FKlachtRecord, "ddafgerond"), " is de klacht afgehandeld.");
  }
  if (IsStatus(StatusNaam::InBehandeling)) return Zin(Vandaag(), " is de klacht wederom in behandeling genomen.");
  // A lapsed, withdrawn or blocked complaint has no sentence of its own, so its description is
  // empty on this route.
  return {};
}

std::string TObjVraagberichtWijzigKlacht::GeefEinddatum() {
  if (IsStatus(StatusNaam::Afgesloten)) return DatumTekst(VeldDatum(FKlachtRecord, "ddafgerond"));
  return {};
}

std::string TObjVraagberichtWijzigKlacht::GeefEinddatumGepland() {
  return DatumPlusEenJaarTekst(VeldDatum(FKlachtRecord, "dddatumklacht"));
}

std::string TObjVraagberichtWijzigKlacht::GeefResultaatUitInstelling() {
  if (IsStatus(StatusNaam::Afgesloten)) {
    const std::int64_t afronding = VeldGetal(FKlachtRecord, "dnkeyklachtafrond");
    // Key 0 stands for no settlement: the text stays empty and no query runs. Key 4 would read
    // DvOmsAfronding from row 4.
    if (afronding == 0) return {};
    return GeefTekstUitSql("select DvOmsAfronding from tbklachtafrond where dnkey = " + Decimaal(afronding));
  }
  return GeefResultaatVanStatusItem();
}
