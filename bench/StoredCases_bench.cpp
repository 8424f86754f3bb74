// The inbound road at 1,000 and at 100,000 stored cases: the worker as the
// web server runs it for one request (set-up with its own connection, the
// input check, the notification stored in its transaction, the answer),
// in this process, against a database of the throwaway cluster that holds
// the demonstration settings and the stored cases:
//   - a known-case zakLk02 (long identificatie found by its internal code,
//     codes already in step), the same message every time;
//   - a new omgevingsvergunning (the sample notification with an applicant
//     and a representative, a procedure of ten steps), every time a case of
//     its own (identificatie, kenmerk, OLO number and BSN);
//   - the one search of the case view by the internal code, on a kept
//     connection.
// The stored cases are seeded in SQL: per stored case an omgevingsvergunning
// with its parcel, two contacts and their links, a handler, ten steps, two
// free fields, two checklist items and three letters of correspondence;
// beside them a tenth as many cases in each other case table (environmental,
// other, building, enforcement and catering permits, complaints,
// inspections) and establishments. The goal: each figure at 100,000 at most
// 1.2 times its figure at 1,000.
//
// Without TAVA_PG_STATE the program starts a throwaway cluster of its own
// with scripts/pg-start.sh and removes it at the end.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchCluster.h"
#include "Configuratie.h"
#include "DemoInstellingen.h"
#include "TavaIni.h"
#include "TestDatabase.h"
#include "VerwerkSynchroneKennisgevingWorker.h"
#include "WorkerSupport.h"
#include "ZaakMappen.h"
#include "messages/Meldingen.h"

namespace {

constexpr int kKlein = 1000;
constexpr int kGroot = 100000;

// A long identificatie (40 characters), the internal code of a case: the
// letter of its kind of case and its number. The stored omgevingsvergunningen
// have the letter S (the seed writes the same in SQL), the new ones N.
std::string Identificatie(char letter, int n) {
  const std::string nummer = std::to_string(n);
  return "0599CASESYS" + std::string(1, letter) + std::string(28 - nummer.size(), '0') + nummer;
}

// The statements that seed n stored cases into a database with the
// demonstration settings (parcels 1-3, establishments 1-2, permit kinds 10,
// 20 and 30, procedure 1 with checklist 1, handler JDV).
std::vector<std::string> Zaaien(int n) {
  const std::string alle = "generate_series(1, " + std::to_string(n) + ") n";
  const std::string tiende = "generate_series(1, " + std::to_string(n / 10) + ") n";
  // The internal code (40 characters) of case n of the table with the letter.
  const auto code = [](const char* letter) {
    return std::string("'0599CASESYS") + letter + "' || lpad(n::text, 28, '0')";
  };
  // A tenth as many cases of the table with its number and DMS code columns,
  // each on a parcel of its own.
  const auto zaken = [&code, &tiende](const std::string& tabel, const std::string& nummer, const std::string& dms,
                                      const char* letter) {
    return "insert into " + tabel + " (dnkey, " + nummer + ", " + dms + ", dvintzaakcode, dnkeyperceeladressen) "
           "select n, '" + letter + "-' || n, 'Z-" + letter + "-' || n, " + code(letter) + ", 3 + n from " + tiende;
  };
  return {
      "update tbinitialisatie set d1logic = 'F' where dvitem = 'SaveBericht'",
      // The demonstration procedure made ten steps long, as the load benchmark
      // of new cases has it.
      "delete from tbprocitems where dnkeyprocedures = 1",
      "insert into tbprocitems (dnkeyprocedures, dnvolgnr, dvvoorwaardejn, dvomschrijving, dntermijnja, dntermijnnee, "
      "dveenheidja, dveenheidnee, dlvanafdeadlja, dlvanafdeadlnee, dnvolgnrja, dnvolgnrnee, dltermaanpasbaar, "
      "dlfataal, dlontvankelijkheid, dldeadlvast, dldeadlaanpasbaar) "
      "select 1, s, 'N', 'Stap ' || s, 1, 1, 'We', 'We', 'F', 'F', case when s < 10 then s + 1 end, "
      "case when s < 10 then s + 1 end, 'T', 'F', 'F', 'F', 'T' from generate_series(1, 10) s",
      // Parcels 4 .. n + 3.
      "insert into tbperceeladressen (dvobjplaats, dvobjstraat, dvobjhuisnummer, dvobjhuisletter, dvobjpostcode, "
      "dvidentificatiecode, dvgemeenteid) select 'Plaats ' || n % 40, 'Straat ' || n / 100, (n % 100 + 1)::text, "
      "case when n % 3 = 0 then 'A' end, (1000 + n % 9000) || 'XY', lpad(n::text, 16, '0'), '0599' from " + alle,
      // Establishments 3 .. n / 10 + 2.
      "insert into tbmilinrichtingen (dnkeyperceeladressen, dvinrichtingnaam, dvhandelsnaam, dvinrichtingnr, "
      "dvvestigingsnr, dvkvknr, dvdmscode, dvintzaakcode, dnkeysoortmilverg) select 3 + n, 'Inrichting ' || n, "
      "'Handel ' || n, 'INR' || lpad((n + 1)::text, 6, '0'), (100000000000 + n)::text, (10000000 + n)::text, "
      "'Z-I-' || n, " + code("I") + ", 20 from " + tiende,
      // The omgevingsvergunningen, key n.
      "insert into tbomgvergunning (dnkey, dnkeysoortomgverg, dnkeyperceeladressen, dvintzaakcode, dvzaakcode, "
      "dvaanvraagnaam, dvdmszaakcode, ddaanvraag, ddpublaanvrg, dvlvoaanvraagnr, dvhyperlink, ddfataledatum) "
      "select n, 10, 3 + n, " + code("S") + ", 'OMV' || (1990 + n / 5000) || '-' || lpad((n % 5000)::text, 4, '0'), "
      "'Aanvraag ' || n, 'Z-S-' || n, timestamp '2000-01-01' + n * interval '1 hour', "
      "timestamp '2000-01-15' + n * interval '1 hour', 'S' || n, 'zaken\\' || n, "
      "timestamp '2000-03-01' + n * interval '1 hour' from " + alle,
      // Their contacts: a person 2n - 1 and a company 2n.
      "insert into tbcontactadressen (dnkey, dvsofinummer, dvbin, dvachternaam, dvvoorletters, dvgeslacht, "
      "dvwoonplaatsnaam, dvstraatnaam, dvhuisnummer, dvpostcode, dvbedrijfsnaam) "
      "select 2 * n - 1, (100000000 + n)::text, null, 'Achternaam ' || n, 'A.', 'M', 'Plaats ' || n % 40, "
      "'Straat ' || n / 100, (n % 100 + 1)::text, '1234 AB', null from " + alle +
          " union all select 2 * n, null, (200000000 + n)::text, null, null, null, 'Havenstad', 'Kade', "
          "(n % 50 + 1)::text, '5678 CD', 'Bedrijf ' || n from " + alle,
      "insert into tbomgvergcontactennn (dnkeycontactadressen, dnkeyomgvergunningen, dvcodeadressoort) "
      "select 2 * n - 1, n, 'AVR' from " + alle + " union all select 2 * n, n, 'GEM' from " + alle,
      "insert into tbinbehandelingbij (dnkeyomgvergunningen, dlactief, dvcodemedewerker) select n, 'T', 'JDV' from " +
          alle,
      "insert into tbtermijnbewstappen (dnkeyomgvergunningen, dnkeyorgprocedure, dnvolgnr, dvtermijnomschrijving, "
      "dddeadline, ddafgehandeld, dvvoorwaardejn, dnvolgnrja, dnvolgnrnee, dntermijnja, dntermijnnee, dveenheidja, "
      "dveenheidnee, dlvanafdeadlja, dlvanafdeadlnee, dltermaanpasbaar, dldeadlaanpasbaar, dldeadlinevast, "
      "dlingebruik, dlfataal, dlontvankelijkheid) "
      "select n, 1, s, 'Stap ' || s, timestamp '2000-01-01' + n * interval '1 hour' + s * interval '1 week', "
      "case when s < 5 then timestamp '2000-01-01' + n * interval '1 hour' end, 'N', s + 1, s + 1, 1, 1, 'We', 'We', "
      "'F', 'F', 'T', 'T', 'F', 'T', 'F', 'F' from " + alle + ", generate_series(1, 10) s",
      "insert into tbvrijevelden (dnkeyomgvergunningen, dvomschrijving, dnvolgorde, dvsoort) "
      "select n, case s when 1 then 'Welstandsadvies nodig' else 'Oud veld' end, s, case s when 1 then 'L' else 'S' "
      "end from " + alle + ", generate_series(1, 2) s",
      "insert into tbchkitwerk (dnkeyprocedure, dnkeychecklistnaam, dnkeyomgvergunningen, dvgroepitem, dvitem, "
      "dnvolgnritem, dvcodemedewerkers, dlstatus) select 1, 1, n, 'Tekeningen', case s when 1 then 'Plattegrond' "
      "else 'Gevelaanzichten' end, s, 'JDV', 'N' from " + alle + ", generate_series(1, 2) s",
      "insert into tbcorrespondentie (dnkeyomgvergunningen, ddbriefdatum, dvdocfilenaam, dvintdoccode, dvdmsdoccode, "
      "dvdmskenmerk, dlinhoudisnaardms) select n, timestamp '2000-01-01' + n * interval '1 hour', "
      "'brief-' || n || '-' || s || '.pdf', '0599LUMOD' || s || lpad(n::text, 30, '0'), 'DOC-' || n || '-' || s, "
      "'K-' || n || '-' || s, 'F' from " + alle + ", generate_series(1, 3) s",
      // A tenth as many cases in every other case table, keys from 1.
      "insert into tbmilvergunningen (dnkey, dnkeysoortmilverg, dnkeymilinrichtingen, dnkeymilwerkz, dvvergnummer, "
      "dvintzaakcode, dvdmscode, ddontvangstdatum, dvolonummer) select n, 20, n + 2, 1, 'MIL-' || lpad(n::text, 5, "
      "'0'), " + code("E") + ", 'Z-E-' || n, timestamp '2000-01-01' + n * interval '1 hour', 'E' || n from " + tiende,
      "insert into tbovvergunningen (dnkey, dvcodesoortovverg, dnkeyperceeladressen, dvintzaakcode, dvvergunningsnr, "
      "dnkeyovwerkz, dvdmscode) select n, 'EVEN', 3 + n, " + code("O") + ", 'EV-' || lpad(n::text, 4, '0'), 1, "
      "'Z-O-' || n from " + tiende,
      zaken("tbbouwvergunningen", "dvbouwnr", "dvdmscode", "B"),
      zaken("tbhandhavingen", "dvaanschrijfnr", "dvdmscode", "H"),
      zaken("tbhorecavergunningen", "dvvergnummer", "dvdmszaakcode", "C"),
      "insert into tbklachten (dnkey, dnkeymilinrichtingen, dnkeyklachtoverlast, dvklagerachternaam, "
      "dvcodeexternebron, dvintzaakcode, dvdmszaakcode, dddatumklacht) select n, n + 2, 1, 'Klager ' || n, "
      "'KL' || lpad(n::text, 13, '0'), " + code("K") + ", 'Z-K-' || n, timestamp '2000-01-01' + n * interval '1 hour' "
      "from " + tiende,
      "insert into tbinspecties (dnkey, dnkeyomgvergunningen, dvdmszaakcode, dvintzaakcode) "
      "select n, n, 'Z-T-' || n, " + code("T") + " from " + tiende,
      "insert into tbmilvergcontactennn (dnkeycontactadressen, dnkeymilvergunningen, dvcodeadressoort) "
      "select 2 * n - 1, n, 'AVR' from " + tiende,
      "insert into tbovcontactennn (dnkeycontactadressen, dnkeyovvergunningen, dvcodeadressoort) "
      "select 2 * n - 1, n, 'AVR' from " + tiende,
      // The planner's statistics, as the server's autovacuum would gather them.
      "analyze tbperceeladressen, tbmilinrichtingen, tbomgvergunning, tbcontactadressen, tbomgvergcontactennn, "
      "tbinbehandelingbij, tbtermijnbewstappen, tbvrijevelden, tbchkitwerk, tbcorrespondentie, tbmilvergunningen, "
      "tbovvergunningen, tbbouwvergunningen, tbhandhavingen, tbhorecavergunningen, tbklachten, tbinspecties, "
      "tbmilvergcontactennn, tbovcontactennn",
  };
}

// A database with n stored cases and an executable folder whose "TAVA.INI"
// couples this program's module name to it.
struct TVoorraad {
  explicit TVoorraad(int n) : Database("stored_cases_" + std::to_string(n)) {
    LaadDemoInstellingen(Database);
    for (const std::string& sql : Zaaien(n)) Database.Sql(sql);
    Exe.Module(EigenModuleNaam());
    TTavaIni ini;
    ini.Log = {"Level=0", "Bestand=" + Exe.Path() + "tava.log", "MapOloZaakBenBezig=" + Exe.Path()};
    TWebService dienst = Database.WebService();
    dienst.Omschrijving = "Benchmark";
    dienst.Dll = EigenModuleNaam();
    ini.Diensten.emplace_back("Benchmark", dienst);
    ini.Schrijf(Exe.Path());
    Houder = Exe.Houder();
    Bekend.Identificatie = Identificatie('S', n / 2);
    Bekend.Kenmerken = {{"CASESYS", "Z-S-" + std::to_string(n / 2)}, {"OLO", "S" + std::to_string(n / 2)}};
    Bekend.Inhoud =
        "<ZKN:heeftBetrekkingOp StUF:entiteittype=\"ZAKOBJ\"><ZKN:gerelateerde><ZKN:adres StUF:entiteittype=\"AOA\">"
        "<BG:wpl.woonplaatsNaam>Voorbeeldstad</BG:wpl.woonplaatsNaam><BG:gor.openbareRuimteNaam>Dorpsstraat"
        "</BG:gor.openbareRuimteNaam><BG:huisnummer>12</BG:huisnummer></ZKN:adres></ZKN:gerelateerde>"
        "</ZKN:heeftBetrekkingOp><ZKN:heeftAlsInitiator><ZKN:gerelateerde><ZKN:natuurlijkPersoon "
        "StUF:entiteittype=\"NPS\"><BG:inp.bsn>999990019</BG:inp.bsn><BG:geslachtsnaam>Berg</BG:geslachtsnaam>"
        "</ZKN:natuurlijkPersoon></ZKN:gerelateerde></ZKN:heeftAlsInitiator>";
    Verbinding = Database.Connect();
  }

  // The answer of one request, handled as the web server hands it to a worker.
  std::string Verwerk(const std::string& verzoek) const {
    TVerwerkSynchroneKennisgevingWorker worker(TWorkerOmgeving{Houder.get(), nullptr, {}});
    worker.Initialiseer("TVerwerkSynchroneKennisgevingWorker");
    return worker.Execute(verzoek);
  }

  TTestDatabase Database;
  TExeMap Exe;
  std::unique_ptr<TConfiguratieHouder> Houder;
  TZakLk02 Bekend;
  std::unique_ptr<TDbConnection> Verbinding;
  int NieuweZaken = 0;
};

std::map<int, std::unique_ptr<TVoorraad>> gVoorraad;

bool Geaccepteerd(const std::string& antwoord) {
  return antwoord.find("<stuf:berichtcode>Bv02</stuf:berichtcode>") != std::string::npos;
}

void BM_KnownCaseZakLk02(benchmark::State& state) {
  TVoorraad& v = *gVoorraad.at(static_cast<int>(state.range(0)));
  const std::string verzoek = v.Bekend.Xml();
  for (auto _ : state) {
    if (!Geaccepteerd(v.Verwerk(verzoek))) return state.SkipWithError("no Bv02");
  }
}
BENCHMARK(BM_KnownCaseZakLk02)->Arg(kKlein)->Arg(kGroot)->MinTime(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// The sample notification as a new case of its own, numbered by i.
std::string NieuweVergunning(int i) {
  static const std::string sample = LeesBronBestand("samples/zakLk02-omgevingsvergunning.xml");
  const std::string nummer = std::to_string(i);
  const auto vervang = [](std::string tekst, const std::string& oud, const std::string& nieuw) {
    return tekst.replace(tekst.find(oud), oud.size(), nieuw);
  };
  std::string xml = vervang(sample, "0599CASESYSZ2024000000000000000000000042", Identificatie('N', i));
  xml = vervang(xml, "Z-2024-0042", "Z-N-" + nummer);
  xml = vervang(xml, ">1234567<", ">N" + nummer + "<");
  return vervang(xml, "999993653", std::to_string(700000000 + i));
}

void BM_NewPermitZakLk02(benchmark::State& state) {
  TVoorraad& v = *gVoorraad.at(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!Geaccepteerd(v.Verwerk(NieuweVergunning(++v.NieuweZaken)))) return state.SkipWithError("no Bv02");
  }
}
BENCHMARK(BM_NewPermitZakLk02)->Arg(kKlein)->Arg(kGroot)->MinTime(2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CaseViewByInternalCode(benchmark::State& state) {
  TVoorraad& v = *gVoorraad.at(static_cast<int>(state.range(0)));
  const std::string sql =
      "select dnkeyModule as DnKey, DvModule, DvIntZaakCode, DvDmsZaakcode from VwFrmAlleAanvragen  where "
      "DvIntZaakcode = '" + v.Bekend.Identificatie + "'";
  for (auto _ : state) {
    if (v.Verbinding->Run(sql, {}).Rows.size() != 1) return state.SkipWithError("not one case");
  }
}
BENCHMARK(BM_CaseViewByInternalCode)->Arg(kKlein)->Arg(kGroot)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const TBenchCluster cluster;
  const TZaakMappenWortel mappen;
  for (const int n : {kKlein, kGroot}) gVoorraad[n] = std::make_unique<TVoorraad>(n);
  benchmark::RunSpecifiedBenchmarks();
  gVoorraad.clear();
  benchmark::Shutdown();
  return 0;
}
