// Test support for the composers of outgoing messages: a database of the
// project's schema with sentinel rows (a distinct value in every column, so a
// swapped column shows), a data module on it, a fixed clock, the request
// context, settings changed for one test, and the comparison of a composed
// text with a golden file that names the first element that differs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DataModule.h"
#include "DateTime.h"
#include "RequestContext.h"
#include "TestDatabase.h"
#include "VoskParser.h"

namespace composer_test {

// 5 March 2024 14:03:05.007: referentienummer 240305140305, tijdstip
// 20240305140305.
inline TDateTime Nu() { return EncodeDateTime(2024, 3, 5, 14, 3, 5, 7); }

// The sentinel rows. Keys are given explicitly so the goldens can name them.
// Texts are Windows-1252 (the connection's client encoding).
inline const char* const kSeed = R"SQL(
insert into tbinitialisatie (dvsectie, dvitem, dvstring, d1logic, dfnumber1, dfnumber2, dvinfo) values
 ('Koppeling ZAAK', 'Zender_Organisatie', 'ZendOrg', null, null, null, 'EigenNnp-77'),
 ('Koppeling ZAAK', 'Zender_Applicatie', 'TavaApp', null, null, null, null),
 ('Koppeling ZAAK', 'Ontvanger_Organisatie', 'OntvOrg', null, null, null, null),
 ('Koppeling ZAAK', 'Ontvanger_Applicatie', 'ZaakApp', null, null, null, null),
 ('Koppeling Zaak', 'StatusInBehandeling', 'Status-InBeh', null, null, null, null),
 ('Koppeling Zaak', 'ZaakTypeHandhaving', 'ZT-HANDH', null, null, null, null),
 ('Koppeling Zaak', 'ZaakTypeInspectietraject', 'ZT-INSP', null, null, null, null),
 ('Koppeling Zaak', 'BehandelaarDoorgeven', null, 'T', null, 1, null),
 ('KoppelingDOCNAARDMS', 'Zender_Organisatie', 'DocZendOrg', null, null, null, null),
 ('KoppelingDOCNAARDMS', 'Zender_Applicatie', 'DocZendApp', null, null, null, null),
 ('KoppelingDOCNAARDMS', 'Ontvanger_Organisatie', 'DocOntvOrg', null, null, null, null),
 ('KoppelingDOCNAARDMS', 'Ontvanger_Applicatie', 'DocOntvApp', null, null, null, null);

insert into tbperceeladressen (dnkey, dvobjplaats, dvobjstraat, dvobjhuisnummer, dvobjhuisletter, dvobjhuisnrtoevoeg,
                               dvobjpostcode, dvidentificatiecode, dvhuisnrinfo, dvgemeenteid, dvgemeentenaam) values
 (501, 'LocPlaats', 'Caf' || chr(233) || 'straat', '12', 'b', 'bis', '5678CD', 'LocId-0363', 'LocInfo', 'G0363',
  'Gem "Oost" ' || chr(198) || 'r' || chr(248)),
 (502, 'OprPlaats', 'OprStraat', '9999', null, null, '1111AA', 'OprId', 'OprInfo', 'G0999', 'OprGemeente');

insert into tbmilinrichtingen (dnkey, dnkeyperceeladressen, dvinrichtingnaam, dvhandelsnaam, dvinrichtingnr,
                               dvvestigingsnr, dvkvknr, dnkeysoortmilverg) values
 (601, 501, 'InrNaam', 'Handel & Zn', 'INR-601', '000012345678', '12345678', 702),
 (602, 502, 'InrNaamTwee', null, 'INR-602', null, '87654321', 702);

insert into tbsoortomgverg (dnkey, dvomschrijving, dvdmszaaktypecode) values (701, 'Omg', 'ZT-OMG');
insert into tbsoortmilverg (dnkey, dvomschrijving, dvdmszaaktypecode) values (702, 'Mil', 'ZT-MIL');
insert into tbsoortovverg (dnkey, dvcode, dvomschrijving, dvdmszaaktypecode) values (703, 'OV1', 'Ov', 'ZT-OV');
insert into tbovwerkz (dnkey, dvomschrijving) values (711, 'OvWerk');
insert into tbmilwerkz (dnkey, dvomschrijving) values (712, 'MilWerk');
insert into tbhandhovertreding (dnkey, dvomschrijving) values (713, 'Overtreding "illegaal"');
insert into tbinspaanleiding (dnkey, dvaanleiding) values (714, 'Aanleiding ' || chr(233) || 'en');
insert into tbmedewerkers (dnkey, dvcode, dvomschrijving, dvvoorletters, dvtussenvoegsel) values
 (721, 'MW1', 'Jans' || chr(233) || 'n', 'J.', 'van'),
 (722, 'MW2', 'Pietersen', 'P.', null);

insert into tbomgvergunning (dnkey, dnkeysoortomgverg, dnkeyperceeladressen, dnkeymilinrichtingen, dvzaakcode,
                             dvaanvraagnaam, ddaanvraag, ddfataledatum, dvdmszaakcode, dvintzaakcode) values
 (101, 701, 501, 601, 'W-2024-101', 'Aanvraag "nieuw" caf' || chr(233), '2024-02-29', '2024-06-01', null, null),
 (102, 701, null, null, 'W-2024-102', 'Kaal', '2024-01-15', null, null, null);
insert into tbhandhavingen (dnkey, dvaanschrijfnr, dnkeyperceeladressen, dnkeymilinrichtingen, dnkeyhandhovertreding,
                            ddverzoekdatum, ddfataledatum) values
 (103, 'H-103', 502, 602, 713, '2024-02-29', '2024-09-09');
insert into tbovvergunningen (dnkey, dvcodesoortovverg, dnkeyperceeladressen, dvvergunningsnr, dnkeyovwerkz,
                              dvpublbouwwerk, ddontvangstdatum, ddfataledatum) values
 (104, 'OV1', 501, 'O-104', 711, 'OvPubl', '2024-01-02', '2024-04-04');
insert into tbmilvergunningen (dnkey, dnkeysoortmilverg, dnkeymilinrichtingen, dnkeymilwerkz, dvvergnummer,
                               dvpublbouwwerk, ddontvangstdatum, ddfataledatum) values
 (105, 702, 602, 712, 'M-105', 'MilPubl', '2024-01-03', null);

insert into tbcontactadressen (dnkey, dvsofinummer, dvbin, dvachternaam, dvvoorletters, dvvoorvoegsel, dvgeslacht,
   dvwoonplaatsnaam, dvstraatnaam, dvhuisnummer, dvhuisletter, dvhuisnummertoevoeging, dvpostcode, dvvestplaats,
   dvveststraat, dvvesthuisnr, dvvesthuisletter, dvvesthuistoev, dvvestpc, dvbedrijfsnaam, dvhandelsnaam,
   dvvestigingsnr) values
 (801, '123456782', null, 'Achternaam', 'A.B.', 'de', null, 'ContPlaats', 'ContStraat', '7', ' a ', null,
  '1234 AB', null, null, null, null, null, null, null, null, null),
 (802, null, 'BIN-998877', null, null, null, null, null, null, null, null, null, null, 'VestPlaats', 'VestStraat',
  '99', null, ' A ', '9876 ZY', 'BedrijfNaam BV', 'Handel "BV"', 'VEST-000111'),
 (803, null, null, 'ZonderBsn', 'Z.', null, 'M', 'ZbPlaats', 'ZbStraat', '3', null, null, '4321 XY', null, null,
  null, null, null, null, null, null, null);

insert into tbomgvergcontactennn (dnkeycontactadressen, dnkeyomgvergunningen, dvcodeadressoort) values
 (801, 101, 'AVR'), (802, 101, 'GEM');
insert into tbmilvergcontactennn (dnkeycontactadressen, dnkeymilvergunningen, dvcodeadressoort) values
 (803, 105, 'AVR'), (801, 601, 'AVR');
insert into tbmilcontactennn (dnkeycontactadressen, dnkeymilinrichtingen, dvcodeadressoort) values
 (802, 601, 'AVR');
insert into tbovcontactennn (dnkeycontactadressen, dnkeyovvergunningen, dvcodeadressoort) values
 (999, 104, 'AVR'), (803, 104, 'GEM');

insert into tbinbehandelingbij (dnkeyomgvergunningen, dnkeyhandhavingen, dlactief, dvcodemedewerker) values
 (101, null, 'T', 'MW1'), (null, 103, 'T', 'MW2'), (102, null, 'F', 'MW2');

insert into tbinspecties (dnkey, dnkeyomgvergunningen, dnkeymilinrichtingen, ddrappel, dvcodemedewerkers,
                          dnkeyinspaanleiding) values
 (301, 101, null, null, 'MW2', 714);
)SQL";

// Runs a script of statements separated by ";" (none of them holds one in
// a literal), one at a time.
inline void SqlScript(const TTestDatabase& db, std::string_view script) {
  std::size_t begin = 0;
  while (begin < script.size()) {
    std::size_t eind = script.find(';', begin);
    if (eind == std::string_view::npos) eind = script.size();
    const std::string_view deel = script.substr(begin, eind - begin);
    if (deel.find_first_not_of(" \t\r\n") != std::string_view::npos) db.Sql(std::string(deel));
    begin = eind + 1;
  }
}

// A database of its own per suite with the sentinel rows, and a data module
// with a fixed clock per test.
template <class Derived>
class TComposerSuite : public TDatabaseSuite<Derived> {
 protected:
  static void SetUpTestSuite() {
    TDatabaseSuite<Derived>::SetUpTestSuite();
    // A suite may bring rows of its own instead: static std::string Seed().
    if constexpr (requires { Derived::Seed(); }) {
      SqlScript(TDatabaseSuite<Derived>::Database(), Derived::Seed());
    } else {
      SqlScript(TDatabaseSuite<Derived>::Database(), kSeed);
    }
  }

  void SetUp() override {
    dataModule_ = std::make_unique<TFrmDataModule>(clock_);
    ASSERT_TRUE(dataModule_->InitDatamodule(TDatabaseSuite<Derived>::Database().WebService()));
    dataModule_->DbVanaf314 = true;
    dataModule_->DbVanaf316 = true;
  }
  void TearDown() override {
    // Undo in reverse order.
    for (auto it = herstel_.rbegin(); it != herstel_.rend(); ++it) SqlScript(TDatabaseSuite<Derived>::Database(), *it);
    herstel_.clear();
  }

  // Sets a column of a setting (an SQL literal) for this test only; the
  // settings table is put back as it was afterwards.
  void Instelling(const std::string& sectie, const std::string& item, const std::string& kolom,
                  const std::string& waarde) {
    auto& db = TDatabaseSuite<Derived>::Database();
    if (herstel_.empty() || herstel_.front().rfind("-- settings", 0) != 0) {
      SqlScript(db, "drop table if exists tbinitialisatie_bewaard; "
                    "create table tbinitialisatie_bewaard as select * from tbinitialisatie");
      herstel_.insert(herstel_.begin(), "-- settings\ndelete from tbinitialisatie; "
                      "insert into tbinitialisatie select * from tbinitialisatie_bewaard");
    }
    const std::string waar = "upper(dvsectie) = upper('" + sectie + "') and upper(dvitem) = upper('" + item + "')";
    if (db.Sql("select 1 from tbinitialisatie where " + waar).Rows.empty()) {
      db.Sql("insert into tbinitialisatie (dvsectie, dvitem) values ('" + sectie + "', '" + item + "')");
    }
    db.Sql("update tbinitialisatie set " + kolom + " = " + waarde + " where " + waar);
  }
  // Runs a statement now and its undo after the test.
  void Wijzig(const std::string& sql, const std::string& herstel) {
    TDatabaseSuite<Derived>::Database().Sql(sql);
    if (!herstel.empty()) herstel_.push_back(herstel);
  }

  TFrmDataModule& Dm() { return *dataModule_; }
  TRequestContext& Context() { return context_; }
  void ZetModule(int module, int subModule = 0) {
    context_.ToepOp.Module = module;
    context_.ToepOp.SubModule = subModule;
  }

  TFixedClock clock_{Nu()};
  TRequestContext context_{clock_};
  std::unique_ptr<TFrmDataModule> dataModule_;
  std::vector<std::string> herstel_;
};

// The folder of the golden files.
inline std::filesystem::path GoldenMap() { return std::filesystem::path(__FILE__).parent_path() / "golden"; }

inline std::string LeesBestand(const std::filesystem::path& pad) {
  std::ifstream in(pad, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The element path and text of every element and attribute, in document
// order, read with the system's own reader.
inline std::vector<std::string> Paden(const std::string& tekst) {
  TVoskParser parser;
  parser.SetXML(tekst);
  std::vector<std::string> uit;
  struct TStap {
    const TXMLItem* Item;
    std::string Pad;
  };
  std::vector<TStap> stapel{{&parser.Parser().Root(), "/" + parser.Parser().Root().Name()}};
  while (!stapel.empty()) {
    const TStap stap = stapel.back();
    stapel.pop_back();
    uit.push_back(stap.Pad + " = \"" + stap.Item->Text() + "\"");
    for (int i = 0; i < stap.Item->Params().Count(); ++i) uit.push_back(stap.Pad + " @" + stap.Item->Params()[i]);
    for (int i = stap.Item->SubItemCount() - 1; i >= 0; --i) {
      const TXMLItem* kind = stap.Item->SubItems(i);
      stapel.push_back({kind, stap.Pad + "/" + kind->Name() + "[" + std::to_string(i) + "]"});
    }
  }
  return uit;
}

// Compares a composed text with its golden byte for byte; on a difference
// the failure names the first differing element path. UPDATE_GOLDEN=1 writes
// the text beside the golden as NAME.actual for review (never the golden).
inline ::testing::AssertionResult GelijkAanGolden(const std::string& naam, const std::string& tekst) {
  const std::filesystem::path golden = GoldenMap() / naam;
  if (std::getenv("UPDATE_GOLDEN") != nullptr) {
    std::ofstream(golden.string() + ".actual", std::ios::binary) << tekst;
  }
  if (!std::filesystem::exists(golden)) return ::testing::AssertionFailure() << "no golden file " << golden;
  const std::string verwacht = LeesBestand(golden);
  if (verwacht == tekst) return ::testing::AssertionSuccess();
  ::testing::AssertionResult fout = ::testing::AssertionFailure();
  fout << naam << " differs from its golden";
  const std::vector<std::string> a = Paden(verwacht);
  const std::vector<std::string> b = Paden(tekst);
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i < a.size() || i < b.size()) {
    fout << "\n  first difference:\n    expected " << (i < a.size() ? a[i] : "(nothing)") << "\n    got      "
         << (i < b.size() ? b[i] : "(nothing)");
  } else {
    std::size_t j = 0;
    while (j < verwacht.size() && j < tekst.size() && verwacht[j] == tekst[j]) ++j;
    fout << "\n  same tree, bytes differ at offset " << j << ": expected \""
         << verwacht.substr(j > 20 ? j - 20 : 0, 60) << "\"\n  got \"" << tekst.substr(j > 20 ? j - 20 : 0, 60)
         << "\"";
  }
  return fout;
}

}  // namespace composer_test
