/*
 * Composes a case message as XML text from database rows and settings. The entry stores the keys,
 * opens the case's view, checks that a row came back and then builds envelope, header data,
 * parameters and object in that order. Each step hangs its elements under FHuidigItem, which the
 * envelope step sets. Column and setting helpers feed the steps, and free texts are folded before
 * they reach the tree. The work dataset serves the small lookups, so they do not disturb the open
 * case record.
 */
#include "outgoing/Vraagbericht.h"

#include "BerichtBestanden.h"
#include "DataFuncties.h"
#include "DataModule.h"
#include "KoppelingWebservice.h"
#include "RequestContext.h"
#include "Rtl.h"
#include "StufNamespaces.h"
#include "Tekenset.h"
#include "VoskParser.h"

namespace {

std::string Decimaal(std::int64_t getal) { return std::to_string(getal); }

}  // namespace

// Module 7 is the only one split by sub-module: 1 gives the "Inr" view, any other value the "Verg"
// view. The empty result for an unlisted module is what makes OpenZaakRecord refuse, so a new
// module needs a case here first.
std::string GeefZaakView(int module, int subModule) {
  switch (module) {
    case 1:
      return "VwBouwVergObjStrSp";
    case 2:
      return "VwOvVergStraat";
    case 3:
      return "VwHandhStraat";
    case 4:
      return "VwHorecaVergStraat";
    case 7:
      return subModule == 1 ? "VwMilInrObjStraat" : "VwMilVergObjStraat";
    case 14:
      return "VwOmgVergObjStraat";
    default:
      return {};
  }
}

// Works byte by byte: a character stored as two bytes becomes two underscores, while backquotes
// and double quotes disappear and shorten the text.
std::string SchoneTekst(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    if (c != '`' && c != '"') result.push_back(c);
  }
  // Every character above 127 becomes "_": replacing each occurrence of it
  // as it is met comes to the same.
  for (char& c : result) {
    // The cast matters where char is signed: byte 0xE9 would read as -23 there and slip past the
    // comparison.
    if (static_cast<unsigned char>(c) > 127) c = '_';
  }
  return result;
}

TObjVraagbericht::TObjVraagbericht(const TRequestContext& context) : context_(&context) {}

TObjVraagbericht::~TObjVraagbericht() {
  // The dataset belongs to the data module and is only borrowed, so the data module must still
  // exist when the composer is destroyed after the case entry has run.
  if (FLokaties != nullptr) FLokaties->Close();
}

// Module and sub-module are read from the context at each call, not copied. Changing them while a
// message is being composed would switch the view, the number column and the description halfway.
int TObjVraagbericht::Module() const { return context_->ToepOp.Module; }
int TObjVraagbericht::SubModule() const { return context_->ToepOp.SubModule; }
std::string TObjVraagbericht::ModuleLetter() const { return context_->ToepOp.GeefModuleLetter(); }
const TClock& TObjVraagbericht::Klok() const { return *context_->Clock; }

// Has to run before anything that reads a setting or runs a lookup, since those go through
// FDataModule, FWerkDataset and FSectie. It also drops the reason and the municipality code of an
// earlier entry, so neither leaks into this message.
void TObjVraagbericht::BereidVoor(TFrmDataModule& dataModule, std::uint8_t berichtsoort, std::string sectie) {
  FDataModule = &dataModule;
  FWerkDataset = &dataModule.TblTbWorker;
  FSectie = std::move(sectie);
  FBerichtsoort = berichtsoort;
  FReferentienummer = GeefReferentienummer(Klok());
  FGeenBerichtReden.clear();
  gemeenteId_.reset();
}

std::string TObjVraagbericht::MaakBerichttekst(TFrmDataModule& dataModule, std::uint8_t berichtsoort,
                                               const TVraagberichtInvoer& invoer) {
  BereidVoor(dataModule, berichtsoort, std::string(SectieZaak));
  FZaakRecord = &dataModule.TblTblVergunning;
  FLokaties = &dataModule.TblVwLokaties;
  FZaakKey = invoer.ZaakKey;
  FInspectieKey = invoer.InspectieKey;
  FKlachtKey = invoer.KlachtKey;
  FStatus = invoer.Status;

  // Stops before the row test: without a view no query was run, and the dataset could still hold
  // the result of an earlier one.
  if (!OpenZaakRecord()) {
    FGeenBerichtReden = "Geen bericht: module " + Decimaal(Module()) + " heeft geen zaakview";
    return {};
  }
  // A case key without a row would register a case of empty values: no
  // message then.
  if (!ZaakRecordGevonden()) return {};
  return BouwBericht();
}

// Distinguishes a record that could not be read from a query that found nothing, so that the
// reason tells them apart. The open test comes first because IsEmpty is only asked of an open
// dataset.
bool TObjVraagbericht::ZaakRecordGevonden() {
  const std::string view = GeefZaakView(Module(), SubModule());
  if (FZaakRecord == nullptr || !FZaakRecord->Active()) {
    FGeenBerichtReden = "Geen bericht: zaak " + Decimaal(FZaakKey) + " niet te lezen uit " + view;
    return false;
  }
  if (FZaakRecord->IsEmpty()) {
    FGeenBerichtReden = "Geen bericht: geen zaak met sleutel " + Decimaal(FZaakKey) + " in " + view;
    return false;
  }
  return true;
}

std::string TObjVraagbericht::BouwBericht() {
  FBouwer = std::make_unique<TVoskParser>();
  FBouwer->Parser().SetCrLfInAsString(false);
  const std::string charset = FDataModule->GeefCharset(FSectie);
  FBouwer->Parser().Encoding = charset;
  // Must be set before MaakBericht, because NaarTekenset looks at this flag while the elements are
  // being filled.
  FUtf8 = AnsiSameText(charset, "UTF-8");
  MaakBericht();
  // Conversion is done once, on the finished text. Converting separate values earlier would let
  // SchoneTekst replace the resulting bytes above 127 with underscores.
  return NaarBerichtTekenset(FBouwer->GetXML(), charset);
}

// Slot 0.
void TObjVraagbericht::MaakBericht() {
  // The prefixes are repeated literally in the element and attribute names of the other steps:
  // "xsi" carries the nil attribute and "stuf" the noValue one. Renaming a prefix here means
  // renaming it there too.
  MaakEnvelop({{"soapenv", StufNamespace::Soap11Envelope},
               {"ns", StufNamespace::Zkn0310},
               {"stuf", StufNamespace::Stuf0301},
               {"ns1", StufNamespace::Bg0310},
               {"xsi", StufNamespace::XmlSchemaInstance}},
              GeefBerichtnaam());
  // These three append to the message element that MaakEnvelop has just made current, and their
  // call order is the order of the blocks in the message.
  MaakStuurgegevens();
  MaakParameters();
  MaakObject();
}

// Starts a new root and moves FHuidigItem to the message element, so it has to precede every step
// that adds content.
TXMLItem* TObjVraagbericht::MaakEnvelop(
    std::initializer_list<std::pair<std::string_view, std::string_view>> namespaces, const std::string& berichtnaam) {
  TXMLItem* root = FBouwer->NewRoot("soapenv:Envelope");
  for (const auto& [prefix, uri] : namespaces) {
    // Params takes an attribute as one "name=value" text; the pair soapenv and its URI becomes
    // "xmlns:soapenv=" followed by that URI.
    root->Params().Add("xmlns:" + std::string(prefix) + "=" + std::string(uri));
  }
  FBouwer->AddItem(root, "soapenv:Header");
  TXMLItem* body = FBouwer->AddItem(root, "soapenv:Body");
  FHuidigItem = FBouwer->AddItem(body, "ns:" + berichtnaam);
  return FHuidigItem;
}

// Slot 1.
void TObjVraagbericht::MaakStuurgegevens() {
  TXMLItem* stuurgegevens = FBouwer->AddItem(FHuidigItem, "ns:stuurgegevens");
  VoegToe(stuurgegevens, "stuf:berichtcode", GeefBerichtcode());
  MaakPartijen(stuurgegevens, true);
  VoegToe(stuurgegevens, "stuf:referentienummer", FReferentienummer);
  VoegToe(stuurgegevens, "stuf:tijdstipBericht", GeefTijdstipBericht(Klok()));
  VoegToe(stuurgegevens, "stuf:entiteittype", GeefEntiteittype());
}

void TObjVraagbericht::MaakPartijen(TXMLItem* stuurgegevens, bool administratie) {
  TXMLItem* zender = FBouwer->AddItem(stuurgegevens, "stuf:zender");
  VoegToe(zender, "stuf:organisatie", GeefZenderOrganisatie());
  VoegToe(zender, "stuf:applicatie", GeefZenderApplicatie());
  if (administratie) MaakAdministratie(zender);
  TXMLItem* ontvanger = FBouwer->AddItem(stuurgegevens, "stuf:ontvanger");
  VoegToe(ontvanger, "stuf:organisatie", GeefOntvangerOrganisatie());
  VoegToe(ontvanger, "stuf:applicatie", GeefOntvangerApplicatie());
  if (administratie) MaakAdministratie(ontvanger);
}

// Slot 2.
void TObjVraagbericht::MaakParameters() {
  TXMLItem* parameters = FBouwer->AddItem(FHuidigItem, "ns:parameters");
  VoegToe(parameters, "stuf:mutatiesoort", GeefMutatiesoort());
  // Only an Lk01 message carries this element; the other kinds stop at mutatiesoort.
  if (FBerichtsoort == vsLk01) VoegWaardeToe(parameters, "stuf:indicatorOvername", false, "V");
}

// Slot 3.
void TObjVraagbericht::MaakObject() {}

// Slot 4.
std::string TObjVraagbericht::GeefMutatiesoort() { return "T"; }

// Slot 5.
bool TObjVraagbericht::OpenZaakRecord() {
  const std::string view = GeefZaakView(Module(), SubModule());
  if (view.empty()) return false;
  // The key is a number, so it can be joined into the statement without quoting. The view name
  // comes from the fixed list in GeefZaakView.
  OpenQuery(*FZaakRecord, "select * from " + view + " where dnkey = " + Decimaal(FZaakKey));
  return true;
}

// Slot 6.
std::string TObjVraagbericht::GeefKenmerk() {
  // Case number "123" with key 42 and module letter X gives "123_42_X". An empty case number still
  // leaves the leading underscore: "_42_X".
  return GeefZaaknummer() + "_" + Decimaal(FZaakKey) + "_" + ModuleLetter();
}

// Slot 7.
std::string TObjVraagbericht::GeefOmschrijving() {
  std::string omschrijving;
  // Modules 1 and 4 have a case view but no branch here, so their description is empty. Texts for
  // 2 and 3 arrive already folded; folding again finds no quotes or bytes above 127 left to
  // change.
  switch (Module()) {
    case 2:
      omschrijving = GeefOmschrijvingOverig();
      break;
    case 3:
      omschrijving = GeefOmschrijvingHandhaving();
      break;
    case 7:
      // The blank is added unconditionally, so two empty columns give " " and not the empty text,
      // which matters to the rules that test for exactly empty.
      omschrijving = ZaakVeld("dvwerkzaamheid") + " " + ZaakVeld("dvpublbouwwerk");
      break;
    case 14:
      omschrijving = ZaakVeld("dvaanvraagnaam");
      break;
    default:
      break;
  }
  return NaarTekenset(omschrijving);
}

// Slot 8.
std::string TObjVraagbericht::GeefEntiteittype() { return "ZAK"; }

// Slot 9.
std::string TObjVraagbericht::GeefBerichtcode() { return Berichtcode(FBerichtsoort); }

std::string Berichtcode(std::uint8_t berichtsoort) {
  // vsKennisgeving has no case of its own: it and any unlisted value fall to "Lk02".
  switch (berichtsoort) {
    case vsLk01:
      return "Lk01";
    case vsDi02:
      return "Di02";
    case vsLv01:
      return "Lv01";
    default:
      return "Lk02";
  }
}

// Slot 10.
std::string TObjVraagbericht::GeefBerichtnaam() { return AnsiLowerCase(GeefEntiteittype()) + GeefBerichtcode(); }

TXMLItem* TObjVraagbericht::VoegToe(TXMLItem* parent, std::string_view naam, std::string_view waarde) {
  return FBouwer->AddValue(parent, naam, waarde);
}

TXMLItem* TObjVraagbericht::VoegGetalToe(TXMLItem* parent, std::string_view naam, std::int64_t waarde) {
  return VoegToe(parent, naam, Decimaal(waarde));
}

TXMLItem* TObjVraagbericht::VoegWaardeToe(TXMLItem* parent, std::string_view naam, bool geenWaarde,
                                          std::string_view waarde) {
  TXMLItem* item = VoegToe(parent, naam, waarde);
  if (geenWaarde && waarde.empty()) ZetGeenWaarde(item);
  return item;
}

TXMLItem* TObjVraagbericht::VoegWaardeOnbekendToe(TXMLItem* parent, std::string_view naam, std::string_view waarde) {
  TXMLItem* item = VoegToe(parent, naam, waarde);
  if (waarde.empty()) {
    // The unknown mark differs from the one ZetGeenWaarde writes: here the value exists but is not
    // known, there it is stated that there is none.
    item->Params().Add("stuf:noValue=waardeOnbekend");
    item->Params().Add(GeefNilAttribuut());
  }
  return item;
}

TXMLItem* TObjVraagbericht::ZetGeenWaarde(TXMLItem* item) {
  item->Params().Add("stuf:noValue=geenWaarde");
  item->Params().Add(GeefNilAttribuut());
  return item;
}

TXMLItem* TObjVraagbericht::VoegEntiteitToe(TXMLItem* parent, std::string_view naam, std::string_view entiteittype,
                                            std::string_view verwerkingssoort) {
  TXMLItem* item = FBouwer->AddItem(parent, naam);
  item->Params().Add("stuf:entiteittype=" + std::string(entiteittype));
  if (!verwerkingssoort.empty()) item->Params().Add("stuf:verwerkingssoort=" + std::string(verwerkingssoort));
  return item;
}

TXMLItem* TObjVraagbericht::VoegItemToe(TXMLItem* parent, std::string_view naam) {
  return FBouwer->AddItem(parent, naam);
}

std::string TObjVraagbericht::NaarTekenset(std::string_view tekst) const {
  if (!FUtf8) return std::string(tekst);
  // Accents are replaced first: "é" then becomes "e". In the reverse order SchoneTekst would
  // already have turned it into an underscore.
  return SchoneTekst(BevatSpeciaalTeken(tekst) ? VervangAccenten(tekst) : std::string(tekst));
}

std::string TObjVraagbericht::DatumTekst(TDateTime datum) { return FormatDateTime(TimeStampFormat::Datum, datum); }

std::string TObjVraagbericht::DatumPlusEenJaarTekst(TDateTime datum) {
  // A NULL date arrives as zero and would otherwise come out as a real-looking date in 1900.
  if (datum.Value == 0.0) return {};
  TDateParts deel = DecodeDate(datum);
  ++deel.Year;
  // The year after a leap year is never one, so 29 February 2024 has to become 28 February 2025
  // before encoding. A year outside the encodable range ends in the empty text below.
  if (deel.Month == 2 && deel.Day == 29) deel.Day = 28;
  TDateTime later;
  if (!TryEncodeDate(deel.Year, deel.Month, deel.Day, later)) return {};
  return DatumTekst(later);
}

// A column name that does not exist gives the same empty text as an empty value, so a misspelled
// name raises no error. The cast only serves the FindField call; nothing in the dataset is
// changed.
std::string TObjVraagbericht::Veld(const TClientDataSet* dataSet, std::string_view kolom) {
  if (dataSet == nullptr || !dataSet->Active()) return {};
  TField* veld = const_cast<TClientDataSet*>(dataSet)->FindField(kolom);
  return veld == nullptr ? std::string() : veld->AsString();
}

// Zero stands for closed, missing and a stored 0 alike; the description lookups take it as "no
// key" and skip their query.
std::int64_t TObjVraagbericht::VeldGetal(const TClientDataSet* dataSet, std::string_view kolom) {
  if (dataSet == nullptr || !dataSet->Active()) return 0;
  TField* veld = const_cast<TClientDataSet*>(dataSet)->FindField(kolom);
  return veld == nullptr ? 0 : veld->AsLargeInt();
}

// Answers true as well when there is nothing to read, in line with the empty values the other
// readers give.
bool TObjVraagbericht::VeldIsNull(const TClientDataSet* dataSet, std::string_view kolom) {
  if (dataSet == nullptr || !dataSet->Active()) return true;
  TField* veld = const_cast<TClientDataSet*>(dataSet)->FindField(kolom);
  return veld == nullptr || veld->IsNull();
}

TDateTime TObjVraagbericht::VeldDatum(const TClientDataSet* dataSet, std::string_view kolom) {
  if (dataSet == nullptr || !dataSet->Active()) return {};
  TField* veld = const_cast<TClientDataSet*>(dataSet)->FindField(kolom);
  return veld == nullptr ? TDateTime() : veld->AsDateTime();
}

std::string TObjVraagbericht::ZaakVeld(std::string_view kolom) const { return Veld(FZaakRecord, kolom); }
std::int64_t TObjVraagbericht::ZaakVeldGetal(std::string_view kolom) const { return VeldGetal(FZaakRecord, kolom); }
bool TObjVraagbericht::ZaakVeldIsNull(std::string_view kolom) const { return VeldIsNull(FZaakRecord, kolom); }
TDateTime TObjVraagbericht::ZaakVeldDatum(std::string_view kolom) const { return VeldDatum(FZaakRecord, kolom); }

// Each call reuses the one work dataset, so a result has to be taken as text before the next
// lookup; the case record is a different dataset and stays on its row.
std::string TObjVraagbericht::GeefTekstUitSql(const std::string& sql) {
  return GeefStringUitSql(*FWerkDataset, sql, "");
}

std::string TObjVraagbericht::GeefInstelling(std::string_view item) { return GeefInstelling(FSectie, item, "S"); }

std::string TObjVraagbericht::GeefInstelling(std::string_view sectie, std::string_view item, std::string_view soort) {
  return FDataModule->LeesInitialisatie(std::string(sectie), std::string(item), soort).AlsTekst();
}

bool TObjVraagbericht::InstellingAan(std::string_view sectie, std::string_view item) {
  return AnsiSameText(GeefInstelling(sectie, item, "L"), "T");
}

std::string TObjVraagbericht::GeefZaaknummer() const {
  // The column holding the case number differs by module and sub-module, so the name is asked for
  // and not fixed here.
  return ZaakVeld(TToepOp::GeefNummerKolom(Module(), SubModule()));
}

// Gives -1 only when the record is not open; an open record with a missing column gives 0. Module
// 7 with sub-module 1 keeps this key under another column name.
std::int32_t TObjVraagbericht::GeefPerceelKey() const {
  if (FZaakRecord == nullptr || !FZaakRecord->Active()) return -1;
  const bool inrichting = Module() == 7 && SubModule() == 1;
  return static_cast<std::int32_t>(ZaakVeldGetal(inrichting ? "DnPerceelKey" : "DnKeyPerceeladressen"));
}

std::string TObjVraagbericht::GeefKenmerkInspectie() const { return Decimaal(FInspectieKey) + "_T"; }
std::string TObjVraagbericht::GeefKenmerkKlacht() const { return Decimaal(FKlachtKey) + "_K"; }

// Empty while FInspectieRecord is null or closed, because VeldGetal then gives 0 and no query is
// run.
std::string TObjVraagbericht::GeefOmschrijvingInspectie() {
  const std::int64_t aanleiding = VeldGetal(FInspectieRecord, "dnkeyinspaanleiding");
  if (aanleiding == 0) return {};
  return NaarTekenset(GeefTekstUitSql("select DvAanleiding from TbInspAanleiding where dnkey = " + Decimaal(aanleiding)));
}

std::string TObjVraagbericht::GeefOmschrijvingHandhaving() {
  const std::int64_t overtreding = ZaakVeldGetal("dnkeyhandhovertreding");
  if (overtreding == 0) return {};
  return NaarTekenset(
      GeefTekstUitSql("select DvOmschrijving from TbHandhovertreding where dnkey = " + Decimaal(overtreding)));
}

std::string TObjVraagbericht::GeefOmschrijvingOverig() {
  std::string omschrijving;
  const std::int64_t werkzaamheid = ZaakVeldGetal("dnkeyovwerkz");
  if (werkzaamheid > 0) {
    omschrijving = GeefTekstUitSql("select DvOmschrijving from TbOvWerkz where dnkey = " + Decimaal(werkzaamheid));
  }
  // The separator is added only after a non-empty first part: "Kappen" and "Eik" give "Kappen
  // Eik", and without an activity just "Eik" remains, with no leading blank.
  if (!omschrijving.empty()) omschrijving += " ";
  omschrijving += ZaakVeld("dvpublbouwwerk");
  return NaarTekenset(omschrijving);
}

std::string TObjVraagbericht::GeefOmschrijvingKlacht() {
  const std::int64_t overlast = VeldGetal(FKlachtRecord, "dnkeyklachtoverlast");
  if (overlast == 0) return {};
  return NaarTekenset(
      GeefTekstUitSql("select DvOmsOverlast from TbKlachtOverlast where dnkey = " + Decimaal(overlast)));
}

std::string TObjVraagbericht::GeefZenderOrganisatie() { return GeefInstelling("Zender_Organisatie"); }
std::string TObjVraagbericht::GeefZenderApplicatie() { return GeefInstelling("Zender_Applicatie"); }
std::string TObjVraagbericht::GeefOntvangerOrganisatie() { return GeefInstelling("Ontvanger_Organisatie"); }
std::string TObjVraagbericht::GeefOntvangerApplicatie() { return GeefInstelling("Ontvanger_Applicatie"); }

// Decides by message name, so callers may ask for it for every kind: a Di02 or Lv01 message simply
// gets no element. The comparison ignores case.
void TObjVraagbericht::MaakAdministratie(TXMLItem* partij) {
  const std::string naam = GeefBerichtnaam();
  if (AnsiSameText(naam, "zakLk01") || AnsiSameText(naam, "zakLk02") || AnsiSameText(naam, "edcLk01")) {
    VoegToe(partij, "stuf:administratie", GeefGemeenteId());
  }
}

std::string TObjVraagbericht::GeefGemeenteId() {
  // The optional separates "not read yet" from "read and empty", so an empty answer is not queried
  // again for the second party. The first call must come after FUtf8 is set, since the folded text
  // is what is kept.
  if (!gemeenteId_) {
    gemeenteId_ = NaarTekenset(GeefTekstUitSql("select DvGemeenteId from VwFrmLokaties where dnkeyperceeladressen = " +
                                               Decimaal(GeefPerceelKey())));
  }
  return *gemeenteId_;
}
