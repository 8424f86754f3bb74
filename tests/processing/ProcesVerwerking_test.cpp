// Busy markers: the wait for the other process's marker, the own marker
// while a case is stored, and the serialisation of the process's own
// requests.
#include "ProcesVerwerking.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "Log.h"
#include "RequestContext.h"
#include "TempFolder.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

const std::string kOlo(BezigMetOloBestand);
const std::string kZaak(BezigMetZaakBestand);

milliseconds Sinds(steady_clock::time_point begin) {
  return std::chrono::duration_cast<milliseconds>(steady_clock::now() - begin);
}

// The process's log, in a folder that lives as long as the suite, opened at
// the level given (1 unless a test needs more, so that a line that should
// be written at level 1 is not found only because level 4 was open); its
// text.
std::string SuiteLog(int niveau = 1) {
  static const TempFolder folder;
  Log().Open(folder.Path() + "tava.log", niveau);
  return ReadFile(Log().FileName());
}

bool Gelogd(std::string_view tekst) { return SuiteLog().find(tekst) != std::string::npos; }

TEST(ProcesVerwerkingTest, WaitEndsWhenTheOtherMarkerGoesAndOwnMarkerLastsUntilStop) {
  TempFolder map;
  map.Write(kOlo, "");
  // A bound no loaded machine reaches: the wait ends because the marker
  // went, which the moment of its removal shows, not by the clock.
  TWachtInstelling wacht;
  wacht.Maximaal = std::chrono::seconds(60);
  std::atomic<bool> verwijderd{false};
  std::thread opruimer([&] {
    std::this_thread::sleep_for(milliseconds(300));
    verwijderd = true;
    std::filesystem::remove(map.Path() + kOlo);
  });
  TRequestContext context;
  const auto begin = steady_clock::now();
  StartProcesVerwerking(context, kOlo, kZaak, map.Path(), wacht);
  EXPECT_TRUE(verwijderd);                          // it waited for the removal
  EXPECT_LT(Sinds(begin), wacht.Maximaal);          // and no longer
  opruimer.join();

  ASSERT_NE(context.ProcesVerwerking, nullptr);
  EXPECT_TRUE(context.ProcesVerwerking->EigenBestandGemaakt);
  EXPECT_TRUE(std::filesystem::exists(map.Path() + kZaak));

  StopProcesVerwerking(context);
  EXPECT_EQ(context.ProcesVerwerking, nullptr);
  EXPECT_FALSE(std::filesystem::exists(map.Path() + kZaak));
}

// Another module copy or server process that stores at the same time holds
// the marker's lock file shared, as every holder does.
TEST(ProcesVerwerkingTest, TheMarkerStaysUntilTheLastHolderAnywhereEnds) {
  TempFolder map;
  const int ander = open((map.Path() + kZaak + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0640);
  ASSERT_GE(ander, 0);
  ASSERT_EQ(flock(ander, LOCK_SH), 0);
  TRequestContext context;
  StartProcesVerwerking(context, kOlo, kZaak, map.Path());
  StopProcesVerwerking(context);
  EXPECT_TRUE(std::filesystem::exists(map.Path() + kZaak));  // the other one still stores
  close(ander);

  StartProcesVerwerking(context, kOlo, kZaak, map.Path());
  EXPECT_TRUE(std::filesystem::exists(map.Path() + kZaak));
  StopProcesVerwerking(context);
  EXPECT_FALSE(std::filesystem::exists(map.Path() + kZaak));
}

TEST(ProcesVerwerkingTest, AStaleMarkerIsWaitedForFiveSecondsAtMost) {
  TempFolder map;
  map.Write(kOlo, "");
  SuiteLog(4);  // the line of a wait given up is one of level 4
  TRequestContext context;
  const auto begin = steady_clock::now();
  {
    TProcesVerwerkingSlot slot(context, kOlo, kZaak, map.Path());
    const milliseconds gewacht = Sinds(begin);
    EXPECT_GE(gewacht, milliseconds(5000));
    EXPECT_LT(gewacht, milliseconds(6500));
    EXPECT_TRUE(std::filesystem::exists(map.Path() + kZaak));
  }
  EXPECT_FALSE(std::filesystem::exists(map.Path() + kZaak));
  EXPECT_TRUE(std::filesystem::exists(map.Path() + kOlo));  // not ours to remove
  EXPECT_TRUE(Gelogd("UWorkerAlgemeen - BezigMetOlo.txt na 5000 ms nog aanwezig"));
}

TEST(ProcesVerwerkingTest, FolderAsWrittenWithOneTrailingSlash) {
  TempFolder map;
  const std::string sub = map.MakeFolder("Berichten/Bezig");
  const struct {
    std::string Geconfigureerd;
    std::string Map;
    bool Gemaakt;
    std::string Gemeld;  // the level-1 line of a marker that cannot be kept
  } gevallen[] = {
      {sub, sub + "/", true, ""},
      {sub + "//", sub + "/", true, ""},
      {map.Path() + "Berichten\\Bezig\\", sub + "/", true, ""},
      {map.Path() + "berichten/bezig", map.Path() + "berichten/bezig/", false,  // case counts
       "UWorkerAlgemeen - Map voor bezig-bestanden bestaat niet: " + map.Path() +
           "berichten/bezig/; verwerking gaat door zonder bezig-bestand"},
      {"", "", false, ""},
  };
  for (const auto& g : gevallen) {
    const std::size_t voor = SuiteLog().size();
    TRequestContext context;
    StartProcesVerwerking(context, kOlo, kZaak, g.Geconfigureerd);
    ASSERT_NE(context.ProcesVerwerking, nullptr);
    EXPECT_EQ(context.ProcesVerwerking->Map, g.Map) << g.Geconfigureerd;
    EXPECT_EQ(context.ProcesVerwerking->EigenBestandGemaakt, g.Gemaakt) << g.Geconfigureerd;
    EXPECT_EQ(std::filesystem::exists(sub + "/" + kZaak), g.Gemaakt) << g.Geconfigureerd;
    StopProcesVerwerking(context);
    EXPECT_FALSE(std::filesystem::exists(sub + "/" + kZaak));
    const std::string nieuw = SuiteLog().substr(voor);
    if (g.Gemeld.empty()) {
      EXPECT_EQ(nieuw, "") << g.Geconfigureerd;
    } else {
      EXPECT_NE(nieuw.find(" ! " + g.Gemeld + "\r\n"), std::string::npos) << g.Geconfigureerd << ": " << nieuw;
    }
  }
}

TEST(ProcesVerwerkingTest, AnOwnMarkerThatCannotBeMadeIsNotRemoved) {
  TempFolder map;
  map.MakeFolder(kZaak);  // a folder where the marker file would go
  TRequestContext context;
  SuiteLog();
  StartProcesVerwerking(context, kOlo, kZaak, map.Path());
  EXPECT_FALSE(context.ProcesVerwerking->EigenBestandGemaakt);
  EXPECT_TRUE(Gelogd("UWorkerAlgemeen - Bezig-bestand niet gemaakt: " + map.Path() + kZaak + ": "));
  StopProcesVerwerking(context);
  EXPECT_TRUE(std::filesystem::is_directory(map.Path() + kZaak));
  StopProcesVerwerking(context);  // a second stop does nothing
}

TEST(ProcesVerwerkingTest, TwoRequestsOfOneProcessNeverStoreAtOnce) {
  TempFolder map;
  std::atomic<int> bezig{0};
  std::atomic<int> hoogste{0};
  std::atomic<int> zonderMarker{0};
  auto verzoek = [&] {
    for (int i = 0; i < 5; ++i) {
      TRequestContext context;
      TProcesVerwerkingSlot slot(context, kOlo, kZaak, map.Path());
      const int nu = ++bezig;
      int h = hoogste.load();
      while (nu > h && !hoogste.compare_exchange_weak(h, nu)) {
      }
      std::this_thread::sleep_for(milliseconds(10));
      if (!std::filesystem::exists(map.Path() + kZaak)) ++zonderMarker;
      --bezig;
    }
  };
  std::vector<std::thread> draden;
  for (int i = 0; i < 4; ++i) draden.emplace_back(verzoek);
  for (std::thread& draad : draden) draad.join();
  EXPECT_EQ(hoogste.load(), 1);
  EXPECT_EQ(zonderMarker.load(), 0);
  EXPECT_FALSE(std::filesystem::exists(map.Path() + kZaak));
}

TEST(ProcesVerwerkingTest, StartingAgainReleasesTheFirstHold) {
  TempFolder map;
  TRequestContext context;
  StartProcesVerwerking(context, kOlo, kZaak, map.Path());
  StartProcesVerwerking(context, kOlo, "Tweede.txt", map.Path());  // would hang if the first hold stayed
  EXPECT_FALSE(std::filesystem::exists(map.Path() + kZaak));
  EXPECT_TRUE(std::filesystem::exists(map.Path() + "Tweede.txt"));
  StopProcesVerwerking(context);
  EXPECT_FALSE(std::filesystem::exists(map.Path() + "Tweede.txt"));
}

}  // namespace
