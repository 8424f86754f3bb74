// The kenmerken and the case of an incoming case notification: the case's
// description, identification and start date as read, its kind from the case
// type code, and the search for a case the application already holds by one
// of its kenmerken (the application's own key, an OLO or an AIM number), whose
// codes are then written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DateTime.h"
#include "zaak/AanvraagTag.h"

class TXMLItem;

// Where a kenmerk comes from.
enum TBronSoort : std::uint8_t {
  bkOverig = 0,
  bkEigen = 1,        // this system: its own key of the case
  bkOlo = 2,
  bkAim = 3,
  bkZaakSysteem = 4,  // the case system: its own short case code
};

class TObjKenmerk {
 public:
  // Stores bron and kenmerk and sets the bron kind.
  void Initialiseer(const std::string& bron, const std::string& kenmerk, const std::string& ontvanger,
                    const std::string& zender);
  // Compared without regard to case, a later match replacing an earlier one:
  // the ontvanger gives 1, "OLO" 2, "AIM" 3, the zender 4; else 0.
  static std::uint8_t BepaalBronSoort(std::string_view bron, std::string_view ontvanger, std::string_view zender);

  std::string Bron;
  std::string Kenmerk;
  std::uint8_t BronSoort = bkOverig;
};

using TKenmerken = std::vector<std::unique_ptr<TObjKenmerk>>;

// The number-dependent values of a new permit row.
struct TNieuwePermit {
  std::string Hyperlink;
  TDateTime Publicatie;
  TDateTime Fataal;
};

class TObjVergunning : public TObjAanvraagTag {
 public:
  // Sets the module map to module 14, sub-module 0, every key to -1, every
  // text empty and the date, periods, flag and case kind to 0.
  void Initialiseer(TFrmDataModule& dataModule, TRequestContext& context) override;

  // Omschrijving ("?" when empty), identificatie and startdatum of the object.
  void LeesZaak(const TXMLItem* object);
  // "yyyymmdd" (characters after the eighth ignored); date 0 for an empty
  // text, a part that is no number, or no valid date.
  static TDateTime LeesDatum(std::string_view tekst);

  // The case kind of a case type code (1 to 6), with the module map, the kind
  // key or the overige-vergunning kind code set for it.
  std::uint8_t BepaalZaakSoort(const std::string& code);
  // The kind key of the setting "Onbekende vergunning" when that row exists;
  // -1 otherwise.
  int GeefOnbekendeVergunning();
  // Case kinds other than inspection, enforcement and complaint.
  bool IsVergunningSoort() const;

  // A kenmerk (own key, then OLO, then AIM number) that names a case of the
  // database: its codes are written and the result is true. A write that the
  // database refuses leaves its message in DatabaseFout (empty otherwise).
  bool ZoekBestaandeZaak(const TKenmerken& kenmerken, const std::string& identificatie);
  // The key of the case the first kenmerk of the bron kind names; -1 when
  // none. Sets the module map when found.
  int ZoekOpKenmerk(const TKenmerken& kenmerken, std::uint8_t bronSoort);
  int ZoekEigenKenmerk(const std::string& kenmerk);
  int ZoekOloNummer(const std::string& kenmerk);
  int ZoekAimNummer(const std::string& kenmerk);
  // The newest row whose column equals the value (without regard to case).
  int ZoekSleutel(const std::string& tabel, const std::string& kolom, const std::string& waarde);
  bool SleutelBestaat(const std::string& tabel, int key);

  // The codes of a case found by a kenmerk; false with the database's
  // message in DatabaseFout when it refuses the write.
  bool ZetBestaandeZaakcodes(int key);
  bool ZetBestaandeDmsCode(int key, const std::string& identificatie);
  std::string GeefDmsCode() const;
  std::string GeefIntCode() const;

  // Creation of a new permit in the current module (2, 7 or 14): numbers and
  // inserts the permit row and makes its folders. True when the row was
  // inserted (ZaakKey set); otherwise Foutmelding says why.
  bool MaakVergunning();
  void MaakOmgevingsvergunning();
  void MaakMilieuvergunning();
  void MaakOvVergunning();
  // The permit number from the kind row (its mask followed by a counter, at
  // most 20 characters together), chosen under the numbering lock of the
  // permit table, with the publication and fatal periods of the kind.
  bool BepaalNummer();
  // The work kind of the settings DummyMeldingMilWerzKey /
  // DummyMeldingAPVOvWerzKey when its row exists; -1 otherwise.
  int GeefMilWerkzKey();
  int GeefOvWerkzKey();
  // Records the handler of the setting DossierBehandelaar. A setting that
  // names no employee sets Foutmelding and gives true; an insert that the
  // database refuses gives false with its message in DatabaseFout.
  bool VoegBehandelaarToe();
  // The setting DossierBehandelaar when it names an employee; else empty.
  void GeefBehandelaar(std::string& code);
  // Links a contact to the permit with its address kind (nothing without
  // one); false with the database's message in DatabaseFout when refused.
  bool KoppelContact(int contactKey, const std::string& adressoort);
  // The automatic procedures of the kind, with their steps, deadlines and
  // checklists. False with the database's message in DatabaseFout when it
  // refuses a write of them: the case is not whole without its procedure.
  bool VoegProceduresToe();
  // The free fields of the module that have not expired before today. A
  // free field that the database refuses is passed over, logged at level 1
  // with the database's text.
  void VoegVrijeVeldenToe();

  // The fields of the case.
  int SoortKey = -1;        // TbSoortOmgVerg / TbSoortMilVerg row
  int PerceelKey = -1;      // TbPerceelAdressen row
  int InrichtingKey = -1;   // TbMilInrichtingen row
  int ZaakKey = -1;         // the new case row
  std::string Omschrijving;
  std::string Identificatie;
  TDateTime Startdatum;
  std::string OloNummer;
  std::string Foutmelding;
  std::string Zaaknummer;
  int PublicatieTermijn = 0;
  int FataleTermijn = 0;
  std::string IdentificatieCode;
  std::string DmsZaakCode;
  bool LangeIdentificatie = false;
  std::uint8_t ZaakSoort = zsGeen;
  std::string OvVergunningSoortCode;  // DvCode of the TbSoortOvVerg row
  std::string DatabaseFout;           // why the database refused a code write, handler or contact link

 private:
  // Runs the permit's INSERT with its date parameters and takes the key of
  // the new row; a refusal leaves the key -1 with the database's message in
  // Foutmelding.
  void VoegPermitToe(const std::string& tabel, const std::string& sql,
                     const std::vector<std::pair<std::string, TDateTime>>& datums);
  // The checked work kind (werkzInstelling names its setting; none for an
  // omgevingsvergunning), the number, dates and hyperlink of a new permit;
  // false with Foutmelding set when it cannot be numbered.
  bool NummerPermit(int werkzKey, const char* werkzInstelling, TNieuwePermit& permit);
  // Runs a statement; false with the database's message in DatabaseFout.
  bool VoerUit(const std::string& sql);
};

// A whole number of decimal digits only (no sign, no blanks); false for
// anything else or a value beyond 32 bits.
bool LeesGeheelStrikt(std::string_view tekst, int& waarde);
