// Message files, the test answer file and the time texts of messages.
#include "BerichtBestanden.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "Log.h"
#include "TempFolder.h"

namespace {

const TFixedClock kKlok(EncodeDateTime(2024, 3, 2, 14, 3, 5, 7));

TEST(BerichtBestandenTest, NameCarriesTheMillisecondsAndTheFileEndsInCrLf) {
  TempFolder map;
  const std::string naam = MaakBerichtBestandsnaam(BerichtRichting::VanLumoNaarTava, kKlok);
  EXPECT_EQ(naam, "20240302140305007_Bericht_Van_Lumo_Naar_Tava");

  const std::string pad = BewaarBericht(naam, "<document>\xE9</document>", map.Path());
  EXPECT_EQ(pad, map.Path() + "20240302140305007_Bericht_Van_Lumo_Naar_Tava.xml");
  EXPECT_EQ(ReadFile(pad), "<document>\xE9</document>\r\n");

  struct stat st {};
  ASSERT_EQ(stat(pad.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0137, 0u) << std::oct << st.st_mode;  // at most 0640
}

TEST(BerichtBestandenTest, NothingIsSavedWithoutFolderNameOrText) {
  TempFolder map;
  EXPECT_EQ(BewaarBericht("", "tekst", map.Path()), "");
  EXPECT_EQ(BewaarBericht("naam", "", map.Path()), "");
  EXPECT_EQ(BewaarBericht("naam", "tekst", ""), "");
  EXPECT_TRUE(std::filesystem::is_empty(map.Path()));
}

TEST(BerichtBestandenTest, TextsSavedUnderOneNameAllSurvive) {
  TempFolder map;
  const std::string naam = MaakBerichtBestandsnaam(BerichtRichting::VanTavaNaarZaak, kKlok);
  EXPECT_EQ(BewaarBericht(naam, "een", map.Path()), map.Path() + naam + ".xml");
  EXPECT_EQ(BewaarBericht(naam, "twee", map.Path()), map.Path() + naam + "_1.xml");
  EXPECT_EQ(ReadFile(map.Path() + naam + ".xml"), "een\r\n");
  EXPECT_EQ(ReadFile(map.Path() + naam + "_1.xml"), "twee\r\n");

  // Threads saving in the same millisecond under the same name.
  constexpr int kDraden = 16;
  std::vector<std::thread> draden;
  for (int i = 0; i < kDraden; ++i) {
    draden.emplace_back([&, i] { BewaarBericht("gelijk", "tekst " + std::to_string(i), map.Path()); });
  }
  for (std::thread& draad : draden) draad.join();
  std::set<std::string> teksten;
  for (const auto& entry : std::filesystem::directory_iterator(map.Path())) {
    if (entry.path().filename().string().rfind("gelijk", 0) == 0) teksten.insert(ReadFile(entry.path().string()));
  }
  EXPECT_EQ(teksten.size(), static_cast<std::size_t>(kDraden));
}

TEST(BerichtBestandenTest, AFileThatCannotBeWrittenIsLoggedNotRaised) {
  TempFolder map;
  const std::string logBestand = map.Path() + "tava.log";
  Log().Open(logBestand, 1);
  std::string pad;
  EXPECT_NO_THROW(pad = BewaarBericht("naam", "tekst", map.Path() + "bestaat-niet/"));
  EXPECT_EQ(pad, "");
  const std::string log = ReadFile(Log().FileName());
  EXPECT_NE(log.find("! UWorkerAlgemeen - Bericht niet bewaard in " + map.Path() + "bestaat-niet/naam.xml: "),
            std::string::npos)
      << log;
}

TEST(BerichtBestandenTest, TestAnswerFileIsReadLineByLine) {
  TempFolder map;
  map.Write("antwoordbericht.xml", "<a>\n<b/>\r\n</a>");
  EXPECT_EQ(LeesBerichtBestand(map.Path(), std::string(AntwoordBerichtBestand)), "<a>\r\n<b/>\r\n</a>\r\n");
  EXPECT_EQ(LeesBerichtBestand(map.Path(), "ontbreekt.xml"), "");
  EXPECT_EQ(LeesBerichtBestand("", std::string(AntwoordBerichtBestand)), "");
  EXPECT_EQ(LeesBerichtBestand(map.Path(), ""), "");
}

TEST(BerichtBestandenTest, TimeTextsAndIdentificationKind) {
  EXPECT_EQ(GeefTijdstipBericht(kKlok), "20240302140305");
  EXPECT_EQ(GeefReferentienummer(kKlok), "240302140305");
  const struct {
    int Soort;
    const char* Tekst;
  } soorten[] = {{0, "Zaak"}, {1, "Document"}, {2, ""}, {-1, ""}};
  for (const auto& s : soorten) EXPECT_EQ(GeefIdentificatieSoort(s.Soort), s.Tekst) << s.Soort;
}

}  // namespace
