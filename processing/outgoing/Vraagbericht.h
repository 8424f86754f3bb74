// The base of every message this system composes for the case system. The
// entry opens the case record, builds the whole message with the message
// builder and gives it back as text. The base writes what every StUF-ZKN 0310
// message shares: the SOAP envelope with its namespace declarations, the
// message element named after entity type and message code, the stuurgegevens
// and the parameters. The object of the message is left to the subclasses.
//
// A composer is made for one message ("construct, then compose"): create it
// with the request's context, set what a subclass asks for, call its entry
// once and take the text. No slot is called from a constructor. Every
// composer has the same entry, slot 11; those of the document messages and
// of the identification requests override it.
//
// The virtual operations, in slot order:
//    0 MaakBericht           envelope, message element, then 1, 2, 3
//    1 MaakStuurgegevens     the ns:stuurgegevens block
//    2 MaakParameters        the ns:parameters block
//    3 MaakObject            the message object; nothing in the base
//    4 GeefMutatiesoort      "T"
//    5 OpenZaakRecord        opens the case record; false without a case view
//    6 GeefKenmerk           the kenmerk of the case
//    7 GeefOmschrijving      the description of the case by module
//    8 GeefEntiteittype      "ZAK"
//    9 GeefBerichtcode       the message code by message kind
//   10 GeefBerichtnaam       lower-case entity type + message code
//   11 MaakBerichttekst      the entry
// The entry calls 5, then 0; 0 calls 10, then 1, 2 and 3.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "DateTime.h"

class TClientDataSet;
class TFrmDataModule;
class TVoskParser;
class TXMLItem;
struct TRequestContext;

// The kinds of a composed message.
enum TVraagberichtSoort : std::uint8_t {
  vsKennisgeving = 0,  // "Lk02"
  vsLk01 = 1,          // "Lk01"
  vsDi02 = 2,          // "Di02"
  vsLv01 = 3,          // "Lv01"
};

// The message code of a kind: "Lk02", "Lk01", "Di02" or "Lv01".
std::string Berichtcode(std::uint8_t berichtsoort);

// What the entry of a composer is given besides the data module and the
// message kind: the values of the internal message that its message needs.
// Each composer reads its own and leaves the others. Every member has an
// initializer, so that a caller names only the values it gives.
struct TVraagberichtInvoer {
  std::string Status{};
  // The case messages: the case, the inspection and the complaint.
  std::int32_t ZaakKey = -1;
  std::int32_t InspectieKey = -1;
  std::int32_t KlachtKey = -1;
  // The document messages: the correspondence row, the content, the
  // identifications of the document and of its case, and whether the case
  // system knows the document already.
  std::int32_t CorrespondentieKey = -1;
  std::string Inhoud{};
  std::string DocumentIdentificatie{};
  std::string ZaakIdentificatie{};
  bool Bekend = false;
  // The identification request: 0 a case, 1 a document.
  std::uint8_t ObjectSoort = 0;
  // The question for the case of a short case code.
  std::string Zaakcode{};
};

class TObjVraagbericht {
 public:
  // The sections of the settings the composers read.
  static constexpr std::string_view SectieZaak = "Koppeling ZAAK";
  static constexpr std::string_view SectieDocument = "KoppelingDOCNAARDMS";

  // Context: the request's module map and clock; it must outlive the
  // composer.
  explicit TObjVraagbericht(const TRequestContext& context);
  // Closes the location dataset when one was set.
  virtual ~TObjVraagbericht();
  TObjVraagbericht(const TObjVraagbericht&) = delete;
  TObjVraagbericht& operator=(const TObjVraagbericht&) = delete;

  // Slot 11, the entry; here that of the case messages, which read the
  // status and the case, inspection and complaint keys: the complete message
  // text, or the empty text when there is no message: the current module has
  // no case view, or the case key names no row of it (GeenBerichtReden then
  // says why).
  virtual std::string MaakBerichttekst(TFrmDataModule& dataModule, std::uint8_t berichtsoort,
                                       const TVraagberichtInvoer& invoer);

  // Why the last entry gave the empty text; empty after a message was made.
  const std::string& GeenBerichtReden() const { return FGeenBerichtReden; }

 protected:
  // Slots 0 to 10.
  virtual void MaakBericht();
  virtual void MaakStuurgegevens();
  virtual void MaakParameters();
  virtual void MaakObject();
  virtual std::string GeefMutatiesoort();
  virtual bool OpenZaakRecord();
  virtual std::string GeefKenmerk();
  virtual std::string GeefOmschrijving();
  virtual std::string GeefEntiteittype();
  virtual std::string GeefBerichtcode();
  virtual std::string GeefBerichtnaam();

  // For the entries: keeps the data module, its work dataset, the section and
  // the message kind, and sets the referentienummer from the clock.
  void BereidVoor(TFrmDataModule& dataModule, std::uint8_t berichtsoort, std::string sectie);
  // For the entries: creates the builder (no line breaks, the section's
  // Charset as encoding, the UTF-8 flag), calls slot 0 and gives the text.
  // A text whose header names UTF-8 is converted to UTF-8 here, after the
  // folding of the free texts, so that it leaves as valid UTF-8; under any
  // other encoding, a character that it lacks leaves as a character
  // reference (NaarBerichtTekenset).
  std::string BouwBericht();
  // For the entries: the case record is open and holds the case's row. When
  // it does not, GeenBerichtReden says why.
  // Virtual: a composer that reads more rows than the case's adds its own
  // test.
  virtual bool ZaakRecordGevonden();
  void ZetGeenBerichtReden(std::string reden) { FGeenBerichtReden = std::move(reden); }

  // Value rules. Every element of a message goes through one of these.
  // Plain: the text, untrimmed, when it holds anything above a blank; else an
  // empty element.
  TXMLItem* VoegToe(TXMLItem* parent, std::string_view naam, std::string_view waarde);
  // Plain, for whole numbers: written in decimal. (The builder's own 64-bit
  // overloads write an empty element; no composed number goes that way.)
  TXMLItem* VoegGetalToe(TXMLItem* parent, std::string_view naam, std::int64_t waarde);
  // Plain; with geenWaarde set and the exactly empty text, the element gets
  // stuf:noValue="geenWaarde" and xsi:nil="true". Blanks only give an empty
  // element without attributes.
  TXMLItem* VoegWaardeToe(TXMLItem* parent, std::string_view naam, bool geenWaarde, std::string_view waarde);
  // Plain; the exactly empty text gets stuf:noValue="waardeOnbekend" and
  // xsi:nil="true".
  TXMLItem* VoegWaardeOnbekendToe(TXMLItem* parent, std::string_view naam, std::string_view waarde);
  // Numbers never reach the text rules by accident.
  template <std::integral T>
  TXMLItem* VoegToe(TXMLItem*, std::string_view, T) = delete;
  template <std::integral T>
  TXMLItem* VoegWaardeToe(TXMLItem*, std::string_view, bool, T) = delete;
  template <std::integral T>
  TXMLItem* VoegWaardeOnbekendToe(TXMLItem*, std::string_view, T) = delete;
  // Adds "stuf:noValue=geenWaarde" and then the nil attribute.
  TXMLItem* ZetGeenWaarde(TXMLItem* item);
  static std::string GeefNilAttribuut() { return "xsi:nil=true"; }
  // A container element with stuf:entiteittype and, unless empty,
  // stuf:verwerkingssoort.
  TXMLItem* VoegEntiteitToe(TXMLItem* parent, std::string_view naam, std::string_view entiteittype,
                            std::string_view verwerkingssoort = "T");
  // A container element without attributes.
  TXMLItem* VoegItemToe(TXMLItem* parent, std::string_view naam);

  // ASCII folding of a free text when the message is written as UTF-8:
  // accented vowels to plain ones, backquotes and double quotes removed,
  // every other byte above 127 to "_". Unchanged otherwise.
  std::string NaarTekenset(std::string_view tekst) const;

  // Dates in messages: "yyyymmdd"; the zero date gives "18991230".
  static std::string DatumTekst(TDateTime datum);
  // One year later, 29 February to 28 February; "" for a NULL (zero) date.
  static std::string DatumPlusEenJaarTekst(TDateTime datum);

  // The case record's column as text / whole number / date; "", 0 and the
  // zero date when the column is NULL, missing, or the record not open.
  std::string ZaakVeld(std::string_view kolom) const;
  std::int64_t ZaakVeldGetal(std::string_view kolom) const;
  bool ZaakVeldIsNull(std::string_view kolom) const;
  TDateTime ZaakVeldDatum(std::string_view kolom) const;
  // The same on any dataset.
  static std::string Veld(const TClientDataSet* dataSet, std::string_view kolom);
  static std::int64_t VeldGetal(const TClientDataSet* dataSet, std::string_view kolom);
  static bool VeldIsNull(const TClientDataSet* dataSet, std::string_view kolom);
  static TDateTime VeldDatum(const TClientDataSet* dataSet, std::string_view kolom);

  // The first column of the first row of a statement through the work
  // dataset; "" without a row or for NULL.
  std::string GeefTekstUitSql(const std::string& sql);
  // A setting of the composer's section (or the one given) as type S.
  std::string GeefInstelling(std::string_view item);
  std::string GeefInstelling(std::string_view sectie, std::string_view item, std::string_view soort);
  // A setting read as "L" is "T" (any case).
  bool InstellingAan(std::string_view sectie, std::string_view item);

  std::string GeefZaaknummer() const;
  std::int32_t GeefPerceelKey() const;
  std::string GeefKenmerkInspectie() const;
  std::string GeefKenmerkKlacht() const;
  std::string GeefOmschrijvingInspectie();
  std::string GeefOmschrijvingHandhaving();
  std::string GeefOmschrijvingOverig();
  std::string GeefOmschrijvingKlacht();
  std::string GeefZenderOrganisatie();
  std::string GeefZenderApplicatie();
  std::string GeefOntvangerOrganisatie();
  std::string GeefOntvangerApplicatie();
  // stuf:administratie under the party, for zakLk01, zakLk02 and edcLk01.
  void MaakAdministratie(TXMLItem* partij);
  // stuf:zender and stuf:ontvanger under the stuurgegevens, each with its
  // organisatie and applicatie, and with administratie MaakAdministratie.
  void MaakPartijen(TXMLItem* stuurgegevens, bool administratie);
  // A new document: the envelope with the namespace declarations given
  // (prefix, URI) in their order, the empty header and the body holding the
  // message element "ns:" + berichtnaam, which becomes the current element.
  TXMLItem* MaakEnvelop(std::initializer_list<std::pair<std::string_view, std::string_view>> namespaces,
                        const std::string& berichtnaam);
  std::string GeefGemeenteId();

  // The current module and sub-module of the request.
  int Module() const;
  int SubModule() const;
  std::string ModuleLetter() const;
  const TRequestContext& Context() const { return *context_; }
  const TClock& Klok() const;

  // Fields, in the order of the original design.
  TFrmDataModule* FDataModule = nullptr;
  TClientDataSet* FWerkDataset = nullptr;
  std::unique_ptr<TVoskParser> FBouwer;
  TXMLItem* FHuidigItem = nullptr;
  std::int32_t FZaakKey = -1;
  std::int32_t FInspectieKey = -1;
  std::int32_t FKlachtKey = -1;
  std::string FStatus;
  std::string FSectie;
  TClientDataSet* FZaakRecord = nullptr;
  TClientDataSet* FInspectieRecord = nullptr;
  TClientDataSet* FKlachtRecord = nullptr;
  bool FUtf8 = false;
  std::string FReferentienummer;
  std::uint8_t FBerichtsoort = vsKennisgeving;
  TClientDataSet* FLokaties = nullptr;

 private:
  const TRequestContext* context_;
  std::string FGeenBerichtReden;
  // The municipality code, read once for both parties.
  std::optional<std::string> gemeenteId_;
};

// The case view of a module and sub-module; "" for a module without one.
std::string GeefZaakView(int module, int subModule);

// The text without backquotes and double quotes, and with every character
// above code 127 replaced by "_".
std::string SchoneTekst(std::string_view text);
