// The worker base: the outcomes of its set-up, the version row and the
// version embedded in the module file.
#include "WorkerAlgemeen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "ModulePath.h"
#include "ModuleVersie.h"
#include "WorkerSupport.h"

namespace {

// Runs real workers against the suite's database. Each test fills a temporary program folder with
// module files and an ini, hands the folder's holder to a worker, initialises it and then lets it
// register its version. The order matters, because RegistreerVersie writes its row only when
// Initialiseer ended in wsGeenFout. The helpers read the version rows back from tbinitialisatie.
class WorkerAlgemeenTest : public TDatabaseSuite<WorkerAlgemeenTest> {
 protected:
  // The column list goes into the SQL as it stands, so expressions such as casts may be used. A
  // newline closes each row in the result, so a second version row would show up as an extra line
  // in the comparison.
  static TRijen Rij(const std::string& kolommen) {
    return Database().Waarden(
        "select " + kolommen + " from tbinitialisatie where upper(dvitem) = 'VERSIENUMMER' order by dnkey", "\n");
  }
  // The count stays text, as it is compared just with an earlier count.
  static std::string Aantal() {
    return Database().Sql("select count(*) from tbinitialisatie where upper(dvitem) = 'VERSIENUMMER'").Rows[0][0].Text;
  }
};

TEST_F(WorkerAlgemeenTest, SetUpOutcomes) {
  // What the program folder holds when the worker starts. Each value is turned into module files
  // and an ini by the switch below.
  enum class TIni { Geen, GeenGeldigeDienst, AndereModule, GeenDatabase, Goed };
  const struct {
    const char* Naam;
    TIni Ini;
    bool TweedeWorker;  // a worker after one whose load of the configuration failed
    TWorkerStatus Status;
    // Log lines without the class prefix, which is put in front before the comparison.
    std::vector<std::string> Regels;
    // True for the unreachable database too: the data module is made before the connection is
    // tried, and it stays when that fails.
    bool DataModule;
  } gevallen[] = {
      {"NoConfigurationFile", TIni::Geen, false, wsConfiguratie, {}, false},
      {"ConfigurationThatFailedToLoad", TIni::GeenGeldigeDienst, false, wsConfiguratie, {}, false},
      {"ExistingFailedConfigurationIsUsedAsItIs", TIni::GeenGeldigeDienst, true, wsWebService,
       {"tava.ini inlezen", "bepaal dll-naam", "fout"}, false},
      {"NoWebServiceOfThisModule", TIni::AndereModule, false, wsWebService,
       {"tava.ini inlezen", "bepaal dll-naam", "fout"}, false},
      {"DatabaseUnreachable", TIni::GeenDatabase, false, wsConnectie,
       {"tava.ini inlezen", "bepaal dll-naam", "ok", "maak datamodule", "fout"}, true},
      {"Connected", TIni::Goed, false, wsGeenFout,
       {"tava.ini inlezen", "bepaal dll-naam", "ok", "maak datamodule", "ok datamodule aangemaakt en connection aanwezig"},
       true},
  };
  for (const auto& g : gevallen) {
    SCOPED_TRACE(g.Naam);
    TExeMap exe;
    switch (g.Ini) {
      case TIni::Geen:
        break;
      case TIni::GeenGeldigeDienst:
        exe.SchrijfIni({EigenModuleNaam()}, &Database());  // the module file is missing
        break;
      case TIni::AndereModule:
        // The ini loads well here, as its module file exists, but it has no service for this
        // module. That gives wsWebService instead of wsConfiguratie.
        exe.Module("Lm_Ander.so");
        exe.SchrijfIni({"Lm_Ander.so"}, &Database());
        break;
      case TIni::GeenDatabase:
        exe.Module(EigenModuleNaam());
        // Without a database the service is still found, so the set-up gets as far as the
        // connection.
        exe.SchrijfIni({EigenModuleNaam()}, nullptr);
        break;
      case TIni::Goed:
        // This module is listed second, so the worker has to pick its service by module name and
        // not take the first.
        exe.Module("Lm_Ander.so");
        exe.Module(EigenModuleNaam());
        exe.SchrijfIni({"Lm_Ander.so", EigenModuleNaam()}, &Database());
        break;
    }
    const auto houder = exe.Houder();
    if (g.TweedeWorker) {
      // Both workers share one holder. The first gets wsConfiguratie from the failed load; the
      // second finds that configuration already present, goes on with it and ends in wsWebService.
      TWorkerAlgemeen eerste(TWorkerOmgeving{houder.get(), nullptr, {}});
      eerste.Initialiseer("TWorkerAlgemeen");
      ASSERT_EQ(eerste.Status(), wsConfiguratie);
    }
    // Marked after the first worker, so that its log lines do not count for the second.
    const std::size_t mark = TTestLog::Get().Markeer();
    TWorkerAlgemeen worker(TWorkerOmgeving{houder.get(), nullptr, {}});
    worker.Initialiseer("TWorkerAlgemeen");
    EXPECT_EQ(worker.Status(), g.Status);
    EXPECT_EQ(worker.HeeftFout(), g.Status != wsGeenFout);
    EXPECT_EQ(worker.DataModule() != nullptr, g.DataModule);
    // The parser is there whatever the outcome of the set-up.
    EXPECT_NE(worker.Parser(), nullptr);
    std::vector<std::string> verwacht;
    for (const std::string& regel : g.Regels) verwacht.push_back("TWorkerAlgemeen - " + regel);
    EXPECT_EQ(TTestLog::Get().Regels(mark, "TWorkerAlgemeen"), verwacht);

    // The version row is written only after a set-up without error.
    const std::string voor = Aantal();
    worker.RegistreerVersie("Koppeling ZAAK");
    if (g.Status != wsGeenFout) {
      EXPECT_EQ(Aantal(), voor);
    }
  }
}

TEST_F(WorkerAlgemeenTest, VersionRowIsInsertedThenUpdated) {
  Database().Sql("delete from tbinitialisatie where upper(dvitem) = 'VERSIENUMMER'");
  TExeMap exe;
  exe.Module(EigenModuleNaam());
  // Module returns the path of the file it writes; further down that path is passed to a worker as
  // its module file.
  const std::string zonderVersie = exe.Module("Lm_ZonderVersie.so", "geen versie hier");
  exe.SchrijfIni({EigenModuleNaam(), "Lm_ZonderVersie.so"}, &Database());
  const auto houder = exe.Houder();

  // The moment is split over two columns: the date goes to dddatum at midnight, the time to dvinfo
  // as 14:03:05, without the 7 milliseconds.
  TFixedClock klok(EncodeDateTime(2024, 3, 2, 14, 3, 5, 7));
  {
    TWorkerAlgemeen worker(TWorkerOmgeving{houder.get(), &klok, {}});
    worker.Initialiseer("TWorkerAlgemeen");
    ASSERT_EQ(worker.Status(), wsGeenFout);
    EXPECT_EQ(worker.DllVersie(), ModuleVersie());
    worker.RegistreerVersie("Koppeling ZAAK");
  }
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij("dvsectie, dvitem, dvstring, dddatum::text, dvinfo"),
                      "Koppeling ZAAK|Versienummer|" + ModuleVersie() + "|2024-03-02 00:00:00|14:03:05|\n");

  // An existing row keeps its section and item as written.
  Database().Sql("update tbinitialisatie set dvsectie = 'KOPPELING zaak', dvitem = 'VersieNummer' "
                 "where upper(dvitem) = 'VERSIENUMMER'");
  klok.Set(EncodeDateTime(2024, 12, 31, 23, 59, 58, 0));
  {
    // With a module file that carries no version the worker's version is empty, and the update
    // replaces the earlier version with that.
    TWorkerAlgemeen worker(TWorkerOmgeving{houder.get(), &klok, zonderVersie});
    worker.Initialiseer("TWorkerAlgemeen");
    ASSERT_EQ(worker.Status(), wsGeenFout);
    EXPECT_EQ(worker.DllVersie(), "");
    worker.RegistreerVersie("Koppeling ZAAK");
  }
  // coalesce makes an empty and a null version look the same.
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij("dvsectie, dvitem, coalesce(dvstring, ''), dddatum::text, dvinfo"),
                      "KOPPELING zaak|VersieNummer||2024-12-31 00:00:00|23:59:58|\n");

  // Two requests at once: the second has read the row when the first writes
  // and commits it; its own write, on the old values, is no error. The later
  // write wins.
  class TKlokMetTussenkomst final : public TClock {
   public:
    explicit TKlokMetTussenkomst(TDateTime tijd) : tijd_(tijd) {}
    TDateTime Now() const override {
      // The member is emptied before the callback runs, so the callback is run once, at the first
      // call of Now, and later calls just return the time.
      if (Tussenkomst) std::exchange(Tussenkomst, nullptr)();
      return tijd_;
    }
    // Mutable, because Now is const and has to clear it.
    mutable std::function<void()> Tussenkomst;

   private:
    TDateTime tijd_;
  };
  TKlokMetTussenkomst later(EncodeDateTime(2025, 1, 2, 10, 0, 2, 0));
  TWorkerAlgemeen tweede(TWorkerOmgeving{houder.get(), &later, {}});
  tweede.Initialiseer("TWorkerAlgemeen");
  ASSERT_EQ(tweede.Status(), wsGeenFout);
  // Set after Initialiseer, so the interruption falls inside RegistreerVersie. The inner worker
  // has a clock of its own, one second earlier, and completes its write while the outer one is
  // waiting for the time.
  later.Tussenkomst = [&] {
    TFixedClock eerder(EncodeDateTime(2025, 1, 2, 10, 0, 1, 0));
    TWorkerAlgemeen eerste(TWorkerOmgeving{houder.get(), &eerder, {}});
    eerste.Initialiseer("TWorkerAlgemeen");
    eerste.RegistreerVersie("Koppeling ZAAK");
  };
  const std::size_t mark = TTestLog::Get().Markeer();
  tweede.RegistreerVersie("Koppeling ZAAK");
  // An empty callback proves that the interruption did take place; otherwise the checks below
  // would say nothing about simultaneous writes.
  EXPECT_FALSE(later.Tussenkomst);
  for (const std::string& regel : TTestLog::Get().Regels(mark)) {
    EXPECT_EQ(regel.find("mislukt"), std::string::npos) << regel;
  }
  // The time ends in 02, from the outer worker, and not in 01, from the inner one.
  EXPECT_PRED_FORMAT2(GelijkeRijen, Rij("dddatum::text, dvinfo"), "2025-01-02 00:00:00|10:00:02|\n");
}

TEST(WorkerAlgemeenFunctiesTest, ErrorNumberOfEachStatus) {
  // wsWebService has no number of its own and shares 999 with wsGeenFout, so the number alone does
  // not tell whether there was an error.
  const struct {
    TWorkerStatus Status;
    int Nummer;
  } gevallen[] = {{wsGeenFout, 999},   {wsConfiguratie, 100}, {wsWebService, 999},
                  {wsConnectie, 200},  {wsLeegBericht, 300},  {wsDatabaseVersie, 204}};
  // One worker without an environment serves all cases; each ZetFout replaces the status before
  // it.
  TWorkerAlgemeen worker;
  for (const auto& g : gevallen) {
    worker.ZetFout(g.Status);
    EXPECT_EQ(worker.FoutNummer(), g.Nummer) << int(g.Status);
  }
}

TEST(WorkerAlgemeenFunctiesTest, VersionEmbeddedInTheModuleFile) {
  EXPECT_FALSE(ModuleVersie().empty());
  // The version read from the file on disk must equal the one compiled into the running module.
  EXPECT_EQ(BestandsVersie(OwnModuleFileName()), ModuleVersie());
  EXPECT_EQ(DllNaam(), ExtractFileName(OwnModuleFileName()));

  TempFolder map;
  // Each of these gives an empty version and no exception: an empty file, plain text, a missing
  // file, a folder and an empty name. The length 19 is 18 characters of text plus the closing zero
  // byte.
  const std::string gevallen[] = {
      map.Write("leeg.so", ""),
      map.Write("tekst.so", std::string("TAVA-VERSION:2.5.1\0", 19)),  // text, not a version section
      map.Path() + "ontbreekt.so",
      map.Path(),
      "",
  };
  for (const std::string& bestand : gevallen) EXPECT_EQ(BestandsVersie(bestand), "") << bestand;

  // A changed file is read again.
  const std::string ander = map.Path() + "ander.so";
  std::filesystem::copy_file(OwnModuleFileName(), ander);
  // This first reading matters: it gives a remembered result the chance to be returned wrongly
  // after the file has changed.
  EXPECT_EQ(BestandsVersie(ander), ModuleVersie());
  map.Write("ander.so", "geen module meer");
  EXPECT_EQ(BestandsVersie(ander), "");
}

}  // namespace
