// The case-change message (zakLk01 in Methode 1, zakLk02 otherwise, with
// mutatiesoort "W"): the case's identification and kenmerk, a result text,
// the planned and the actual end date and the new status. Three composers:
// permit and enforcement cases, inspections (supervision tracks) and
// complaints.
//
// The status name of the internal message is the name of an item of section
// "Koppeling Zaak". Its DVSTRING is the status description, its DVINFO the
// result description. The names below are compared without regard to case;
// any other name gives empty result texts and end dates, while the status
// block still names it.
//
// Slots added to the base, in slot order:
//   12 GeefZaakIdentificatie       the identification
//   13 GeefResultaatOmschrijving   the result description
//   14 GeefEinddatum               the end date ("yyyymmdd")
//   15 GeefEinddatumGepland        the planned end date ("yyyymmdd")
//   16 GeefResultaatUitInstelling  the result description from the settings
#pragma once

#include <string>
#include <string_view>

#include "outgoing/Vraagbericht.h"

namespace StatusNaam {
inline constexpr std::string_view InBehandeling = "StatusInBehandeling";
inline constexpr std::string_view Afgesloten = "StatusAfgesloten";
inline constexpr std::string_view Ingetrokken = "StatusIngetrokken";
inline constexpr std::string_view Vervallen = "StatusVervallen";
inline constexpr std::string_view Geblokkeerd = "StatusGeblokkeerd";
}  // namespace StatusNaam

class TObjVraagberichtWijzigZaak : public TObjVraagbericht {
 public:
  using TObjVraagbericht::TObjVraagbericht;

 protected:
  void MaakObject() override;               // slot 3
  std::string GeefMutatiesoort() override;  // slot 4: "W"

  virtual std::string GeefZaakIdentificatie();       // slot 12
  virtual std::string GeefResultaatOmschrijving();   // slot 13
  virtual std::string GeefEinddatum();               // slot 14
  virtual std::string GeefEinddatumGepland();        // slot 15
  virtual std::string GeefResultaatUitInstelling();  // slot 16

  // The status block ns:heeft, the same for all three composers.
  void MaakStatus();
  // The case system's code of the decision kind, for permits (modules 14, 2
  // and 7 with sub-module 2); empty for any other module.
  std::string GeefAardBesluitDmsCode();

  // The message's status name is this one (without regard to case).
  bool IsStatus(std::string_view naam) const;
  // The result description (DVINFO) of the status items that all three
  // composers take from the settings: withdrawn, lapsed, in handling again.
  // Empty for every other status.
  std::string GeefResultaatVanStatusItem();
  // "Op dd-mm-yyyy" followed by the rest of a result sentence.
  static std::string Zin(TDateTime datum, std::string_view rest);
  // Today's date, for the sentences and the dates of a status set now.
  TDateTime Vandaag() const;
  // The result description comes from the settings: "ResultaatOmschrijving-
  // Afspraak" is "T" (and, unless alleVersies, the database is 3.1.4 or later).
  bool ResultaatUitInstellingen(bool alleVersies);
  // The identification of a record: from database version 3.1.4 its
  // DvIntZaakCode, and when that is empty (or the database older) its DMS
  // code column.
  std::string IdentificatieVan(const TClientDataSet* record, std::string_view dmsKolom) const;

  TXMLItem* FObject = nullptr;
};

// The change message of an inspection: the case that the inspection belongs
// to gives the frame, the inspection row the values. An inspection key
// without a row gives no message.
class TObjVraagberichtWijzigInspectie : public TObjVraagberichtWijzigZaak {
 public:
  using TObjVraagberichtWijzigZaak::TObjVraagberichtWijzigZaak;

 protected:
  bool OpenZaakRecord() override;
  bool ZaakRecordGevonden() override;
  std::string GeefKenmerk() override;
  std::string GeefOmschrijving() override;
  std::string GeefZaakIdentificatie() override;
  std::string GeefResultaatOmschrijving() override;
  std::string GeefEinddatum() override;
  std::string GeefEinddatumGepland() override;
  std::string GeefResultaatUitInstelling() override;
};

// The change message of a complaint: the case that the complaint belongs to
// gives the frame, the complaint row the values. Its identification is the
// complaint's internal code (DvIntZaakCode) whatever the database version.
// A complaint key without a row, and a complaint without an internal code
// (empty, or no such column), give no message.
class TObjVraagberichtWijzigKlacht : public TObjVraagberichtWijzigZaak {
 public:
  using TObjVraagberichtWijzigZaak::TObjVraagberichtWijzigZaak;

 protected:
  bool OpenZaakRecord() override;
  bool ZaakRecordGevonden() override;
  std::string GeefKenmerk() override;
  std::string GeefOmschrijving() override;
  std::string GeefZaakIdentificatie() override;
  std::string GeefResultaatOmschrijving() override;
  std::string GeefEinddatum() override;
  std::string GeefEinddatumGepland() override;
  std::string GeefResultaatUitInstelling() override;
};
