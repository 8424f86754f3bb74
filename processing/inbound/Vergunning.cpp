/*
 * Reads an incoming case notification, determines its kind of case and looks for a case that is
 * already held under one of its kenmerken. Initialiseer comes first, and BepaalZaakSoort must run
 * before ZoekBestaandeZaak, because the search depends on ZaakSoort. The module pair in the
 * context's ToepOp is shared state: classification sets it, a successful search sets it again to
 * the table where the row was found, and the code writers then derive table and column from it.
 * The lookups and ZetBestaandeZaakcodes share FWerkDataset, so each closes or reopens it for its
 * own query.
 */
#include "inbound/Vergunning.h"

#include <charconv>

#include "DataFuncties.h"
#include "DataModule.h"
#include "KoppelingWebservice.h"
#include "RequestContext.h"
#include "Rtl.h"
#include "SqlText.h"
#include "ToepOp.h"

namespace {

const std::string kSectie = "Koppeling Zaak";

// Module and sub-module are set together, because tables and columns are looked up by the pair.
void ZetModule(TRequestContext& context, int module, int subModule) {
  context.ToepOp.Module = module;
  context.ToepOp.SubModule = subModule;
}

// The table an own kenmerk's letter names, with its module.
struct TEigenTabel {
  char Letter;
  const char* Tabel;
  int Module;
  int SubModule;
};
// ZoekEigenKenmerk walks this list. A letter that is not in it finds no case, and a new letter
// needs a table name that GeefTabel also gives for its kind and module.
constexpr TEigenTabel kEigenTabellen[] = {
    {'W', "TbOmgvergunning", 14, 0}, {'M', "TbMilvergunningen", 7, 2}, {'O', "TbOvVergunningen", 2, 0},
    {'H', "Tbhandhavingen", 3, 0},   {'T', "Tbinspecties", 0, 0},      {'K', "TbKlachten", 0, 0},
};

}  // namespace

bool LeesGeheelStrikt(std::string_view tekst, int& waarde) {
  if (tekst.empty()) return false;
  // The digits are checked first because from_chars would accept a leading minus sign. It still
  // has to guard the range: "2147483647" passes, "2147483648" gives an error and so false.
  for (const char c : tekst) {
    if (c < '0' || c > '9') return false;
  }
  const auto [end, fout] = std::from_chars(tekst.data(), tekst.data() + tekst.size(), waarde);
  return fout == std::errc() && end == tekst.data() + tekst.size();
}

// ---------------------------------------------------------------------------
// Kenmerk

void TObjKenmerk::Initialiseer(const std::string& bron, const std::string& kenmerk, const std::string& ontvanger,
                               const std::string& zender) {
  Bron = bron;
  Kenmerk = kenmerk;
  BronSoort = BepaalBronSoort(bron, ontvanger, zender);
}

std::uint8_t TObjKenmerk::BepaalBronSoort(std::string_view bron, std::string_view ontvanger, std::string_view zender) {
  // These are separate tests, not an else-if chain, so the last match wins: with bron "OLO" and a
  // zender also called "olo" the result is bkZaakSysteem, not bkOlo.
  std::uint8_t soort = bkOverig;
  if (AnsiSameText(bron, ontvanger)) soort = bkEigen;
  if (AnsiSameText(bron, "OLO")) soort = bkOlo;
  if (AnsiSameText(bron, "AIM")) soort = bkAim;
  if (AnsiSameText(bron, zender)) soort = bkZaakSysteem;
  return soort;
}

// ---------------------------------------------------------------------------
// Reading

void TObjVergunning::Initialiseer(TFrmDataModule& dataModule, TRequestContext& context) {
  TObjAanvraagTag::Initialiseer(dataModule, context);
  ZetModule(context, 14, 0);
  // -1 means "no key" for all four; MaakVergunning later reads a ZaakKey that is still -1 as "no
  // permit made".
  SoortKey = PerceelKey = InrichtingKey = ZaakKey = -1;
  Omschrijving.clear();
  Identificatie.clear();
  OloNummer.clear();
  Foutmelding.clear();
  Zaaknummer.clear();
  IdentificatieCode.clear();
  DmsZaakCode.clear();
  OvVergunningSoortCode.clear();
  Startdatum = TDateTime(0.0);
  PublicatieTermijn = FataleTermijn = 0;
  LangeIdentificatie = false;
  ZaakSoort = zsGeen;
}

void TObjVergunning::LeesZaak(const TXMLItem* object) {
  Omschrijving = ItemTekst(object, "omschrijving");
  if (Omschrijving.empty()) Omschrijving = "?";
  Identificatie = ItemTekst(object, "identificatie");
  Startdatum = LeesDatum(ItemTekst(object, "startdatum"));
}

TDateTime TObjVergunning::LeesDatum(std::string_view tekst) {
  int jaar = 0;
  int maand = 0;
  int dag = 0;
  TDateTime datum(0.0);
  // The length test must come first, since substr throws when it starts beyond the end of the
  // text. "20240315" gives 2024, 3 and 15; "2024-03-15" fails on the month part "-0"; "20240230"
  // has valid numbers but is refused by TryEncodeDate.
  if (tekst.size() < 8 || !LeesGeheelStrikt(tekst.substr(0, 4), jaar) || !LeesGeheelStrikt(tekst.substr(4, 2), maand) ||
      !LeesGeheelStrikt(tekst.substr(6, 2), dag) || !TryEncodeDate(jaar, maand, dag, datum)) {
    return TDateTime(0.0);
  }
  return datum;
}

// ---------------------------------------------------------------------------
// Classification

std::uint8_t TObjVergunning::BepaalZaakSoort(const std::string& code) {
  // Every comparison ignores case, the module letter of the view included.
  // An empty setting never matches: a notification without a case type code
  // is no inspection, enforcement or complaint by accident.
  auto isInstelling = [&](const char* item) {
    const std::string waarde = FDataModule->LeesInitialisatie(kSectie, item, "S").AlsTekst();
    return !waarde.empty() && AnsiSameText(code, waarde);
  };
  // The three settings go before the view, so a code that occurs in both is taken as the setting
  // says. Inspection and complaint leave the module map as it was, which is 14, 0 after
  // Initialiseer.
  if (isInstelling("ZaakTypeInspectietraject")) {
    ZaakSoort = zsInspectietraject;
  } else if (isInstelling("ZaakTypeHandhaving")) {
    ZaakSoort = zsHandhaving;
    ZetModule(*FContext, 3, 0);
  } else if (isInstelling("ZaakTypeKlacht")) {
    ZaakSoort = zsKlacht;
  } else {
    TSluitAltijd sluit(*FWerkDataset);
    FWerkDataset->Close();
    FWerkDataset->SetCommandText("select * from VWDMSZAAKTYPECODES  where upper(DVDMSZAAKTYPECODE) = " +
                                 QuoteSqlText(AnsiUpperCase(code)));
    // An empty code is the type code of no kind (an empty text equals
    // nothing where it is kept as NULL), also of a kind stored with ''.
    if (!code.empty()) FWerkDataset->Open();
    // A code must belong to exactly one kind. When two rows share it, the choice would be
    // arbitrary, so it is handled as an unknown kind below.
    const bool eenRij = !IsLeeg(*FWerkDataset) && FWerkDataset->RecordCount() == 1;
    const std::string module = IsLeeg(*FWerkDataset) ? std::string() : FWerkDataset->FieldByName("DvModule").AsString();
    if (AnsiSameText(module, "W") && eenRij) {
      SoortKey = FWerkDataset->FieldByName("DnKey").AsInteger();
      ZaakSoort = zsOmgevingsvergunning;
      ZetModule(*FContext, 14, 0);
    } else if (AnsiSameText(module, "E") && eenRij) {
      SoortKey = FWerkDataset->FieldByName("DnKey").AsInteger();
      ZaakSoort = zsMilieuvergunning;
      ZetModule(*FContext, 7, 2);
    } else if (AnsiSameText(module, "O") && eenRij) {
      // An overige vergunning is identified by its text code; SoortKey is not set for it.
      OvVergunningSoortCode = FWerkDataset->FieldByName("DvCode").AsString();
      ZaakSoort = zsOverigeVergunning;
      ZetModule(*FContext, 2, 0);
    } else {
      // Anything unrecognised becomes an omgevingsvergunning of the configured "unknown" kind. The
      // dataset is closed before the setting is looked up. SoortKey becomes -1 when that setting
      // names no existing row.
      FWerkDataset->Close();
      SoortKey = GeefOnbekendeVergunning();
      ZetModule(*FContext, 14, 0);
      ZaakSoort = zsOmgevingsvergunning;
    }
  }
  return ZaakSoort;
}

int TObjVergunning::GeefOnbekendeVergunning() {
  const auto n = FDataModule->LeesInitialisatie(kSectie, "Onbekende vergunning", "N2").AlsGeheel();
  if (FDataModule->RecordBestaat("select dnKey from TbSoortOmgVerg where DnKey = " + std::to_string(n))) {
    return static_cast<int>(n);
  }
  return -1;
}

bool TObjVergunning::IsVergunningSoort() const {
  // This excludes three kinds instead of listing the permits, so zsGeen, the value before
  // classification, counts as a permit kind too.
  return ZaakSoort != zsInspectietraject && ZaakSoort != zsHandhaving && ZaakSoort != zsKlacht;
}

// ---------------------------------------------------------------------------
// Search by kenmerk

bool TObjVergunning::ZoekBestaandeZaak(const TKenmerken& kenmerken, const std::string& identificatie) {
  // The application's own key is tried for each kind of case, OLO and AIM numbers only for
  // permits. The first hit ends the search.
  int key = ZoekOpKenmerk(kenmerken, bkEigen);
  if (key == -1 && IsVergunningSoort()) {
    key = ZoekOpKenmerk(kenmerken, bkOlo);
    if (key == -1) key = ZoekOpKenmerk(kenmerken, bkAim);
  }
  if (key == -1) return false;
  // The result is true once a case is found, even if writing its codes is refused. Clearing the
  // message first lets a caller tell from DatabaseFout whether this write failed.
  DatabaseFout.clear();
  // With a long identification both the internal and the DMS code are written; otherwise only the
  // DMS code, taken from the identificatie passed in.
  if (LangeIdentificatie) {
    ZetBestaandeZaakcodes(key);
  } else {
    ZetBestaandeDmsCode(key, identificatie);
  }
  return true;
}

int TObjVergunning::ZoekOpKenmerk(const TKenmerken& kenmerken, std::uint8_t bronSoort) {
  for (const auto& kenmerk : kenmerken) {
    if (kenmerk->BronSoort != bronSoort) continue;
    // Each branch returns, so only the first kenmerk of the requested kind is tried. With two OLO
    // numbers of which just the second is known, the result is -1.
    switch (bronSoort) {
      case bkEigen: return ZoekEigenKenmerk(kenmerk->Kenmerk);
      case bkOlo: return ZoekOloNummer(kenmerk->Kenmerk);
      case bkAim: return ZoekAimNummer(kenmerk->Kenmerk);
      default: return -1;
    }
  }
  return -1;
}

int TObjVergunning::ZoekEigenKenmerk(const std::string& kenmerk) {
  // A kenmerk reads as text, underscore, key, underscore, letter. "ABC_123_W" gives rest "123_W",
  // key 123 and letter "W"; the text before the first underscore is ignored. "ABC_123_W_2" gives
  // "W_2", which matches no table.
  const std::size_t eerste = kenmerk.find('_');
  if (eerste == std::string::npos) return -1;
  const std::string rest = kenmerk.substr(eerste + 1, 20);
  const std::size_t tweede = rest.find('_');
  if (tweede == std::string::npos) return -1;
  int key = -1;
  if (!LeesGeheelStrikt(rest.substr(0, tweede), key)) return -1;
  const std::string letter = rest.substr(tweede + 1, 20);
  for (const TEigenTabel& tabel : kEigenTabellen) {
    if (!AnsiSameText(letter, std::string(1, tabel.Letter))) continue;
    // The kenmerk counts only for a row of the table that this kind of case
    // is kept in: a complaint never takes the key of a permit, nor the other
    // way round.
    if (!AnsiSameText(GeefTabel(ZaakSoort, tabel.Module), tabel.Tabel)) return -1;
    if (!SleutelBestaat(tabel.Tabel, key)) return -1;
    // The module map changes only after the row is known to exist, so a failed search leaves the
    // classification's choice in place.
    ZetModule(*FContext, tabel.Module, tabel.SubModule);
    return key;
  }
  return -1;
}

int TObjVergunning::ZoekOloNummer(const std::string& kenmerk) {
  // The omgevingsvergunningen are searched first and the milieuvergunningen only when nothing is
  // found there. The module map follows the table of the hit, since the codes are written to that
  // table afterwards.
  int key = ZoekSleutel("TbOmgvergunning", "DVLVOAANVRAAGNR", kenmerk);
  if (key != -1) {
    ZetModule(*FContext, 14, 0);
    return key;
  }
  key = ZoekSleutel("TbMilvergunningen", "DVOLONUMMER", kenmerk);
  if (key != -1) ZetModule(*FContext, 7, 2);
  return key;
}

int TObjVergunning::ZoekAimNummer(const std::string& kenmerk) {
  // AIM numbers are looked up in the same column as the OLO numbers of milieuvergunningen.
  const int key = ZoekSleutel("TbMilvergunningen", "DVOLONUMMER", kenmerk);
  if (key != -1) ZetModule(*FContext, 7, 2);
  return key;
}

// An empty number finds nothing: the application database that the system
// was made for keeps an empty text as NULL, which equals nothing, and a case
// stored without OLO number must not be taken for the case of a kenmerk
// without text.
int TObjVergunning::ZoekSleutel(const std::string& tabel, const std::string& kolom, const std::string& waarde) {
  if (waarde.empty()) return -1;
  TSluitAltijd sluit(*FWerkDataset);
  // Several rows may carry the same number; the descending order puts the highest key first, and
  // only that first row is read.
  if (!OpenQuery(*FWerkDataset, "select dnkey from " + tabel + " where upper(" + kolom + ") = " +
                                    QuoteSqlText(AnsiUpperCase(waarde)) + " order by dnkey desc")) {
    return -1;
  }
  if (IsLeeg(*FWerkDataset)) return -1;
  return FWerkDataset->FieldByName("dnkey").AsInteger();
}

bool TObjVergunning::SleutelBestaat(const std::string& tabel, int key) {
  return key != -1 &&
         FDataModule->RecordBestaat("select dnkey from " + tabel + " where DnKey = " + std::to_string(key));
}

// ---------------------------------------------------------------------------
// Codes of a found case

bool TObjVergunning::ZetBestaandeZaakcodes(int key) {
  // The table follows from the module map that the search has just set, so this must run before
  // anything else changes the map. Without a table for the kind there is nothing to write, which
  // counts as success.
  const std::string tabel = GeefTabel(ZaakSoort, FContext->ToepOp.Module);
  if (tabel.empty()) return true;
  const std::string kolom = GeefDmsKolom(ZaakSoort, FContext->ToepOp.Module);
  TSluitAltijd sluit(*FWerkDataset);
  FWerkDataset->Close();
  FWerkDataset->SetCommandText("select * from " + tabel + " where DnKey = " + std::to_string(key));
  FWerkDataset->Open();
  // A row that cannot be found leaves nothing to update and is not reported as an error.
  if (IsLeeg(*FWerkDataset)) return true;
  FWerkDataset->Edit();
  FWerkDataset->FieldByName("DvIntzaakcode").SetAsString(GeefIntCode());
  FWerkDataset->FieldByName(kolom).SetAsString(GeefDmsCode());
  FWerkDataset->Post();
  // A refused write shows up in ApplyErrors after Post, so it has to be checked here for the
  // caller to learn of it.
  if (FWerkDataset->ApplyErrors().empty()) return true;
  DatabaseFout = FWerkDataset->ApplyErrors().front();
  return false;
}

bool TObjVergunning::ZetBestaandeDmsCode(int key, const std::string& identificatie) {
  const std::string tabel = GeefTabel(ZaakSoort, FContext->ToepOp.Module);
  if (tabel.empty()) return true;
  // The code is bound as a parameter, not pasted into the text, and is cut to MaxZaakcodeLengte
  // first. An empty message from the update means success.
  DatabaseFout = VoerCodeUpdateUit("UPDATE " + tabel + " SET " + GeefDmsKolom(ZaakSoort, FContext->ToepOp.Module) +
                                       " = :dmscode where dnkey = " + std::to_string(key),
                                   identificatie.substr(0, MaxZaakcodeLengte));
  return DatabaseFout.empty();
}

std::string TObjVergunning::GeefDmsCode() const {
  // A short identification is used as it is. With a long one the DMS code has preference and
  // IdentificatieCode fills in when it is empty. All three operands are members, so the reference
  // stays valid until the cut copy is returned.
  const std::string& code = !LangeIdentificatie    ? Identificatie
                            : !DmsZaakCode.empty() ? DmsZaakCode
                                                   : IdentificatieCode;
  return code.substr(0, MaxZaakcodeLengte);
}

std::string TObjVergunning::GeefIntCode() const { return IdentificatieCode.substr(0, MaxZaakcodeLengte); }
