#include "ServerSettings.h"

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace {

TEST(ServerSettingsTest, ReadsTheServerSectionWithDefaultsForWhatIsMissing) {
  TempFolder folder;
  TServerSettings none = LoadServerSettings(folder.Path());
  EXPECT_EQ(none.IniFile, "");
  EXPECT_EQ(none.ListenAddress, "127.0.0.1");
  EXPECT_EQ(none.Port, 80);
  EXPECT_EQ(none.WebServicesMap, folder.Path() + "WebServices/");
  EXPECT_EQ(none.MaxBodySize, 64u * 1024 * 1024);
  EXPECT_EQ(none.MaxBodyMemory, 256u * 1024 * 1024);
  EXPECT_EQ(none.BodyTimeoutSeconds, 60);

  folder.Write("TAVA.INI",
               "[tavaserver]\nlistenaddress=0.0.0.0\nPort=8080\nWebServicesMap=Modules\\Tava\nMaxBodySize=1000\n"
               "RequestThreads=5\nBodyTimeout=7\nMaxBodyMemory=5000\n");
  const TServerSettings read = LoadServerSettings(folder.Path());
  EXPECT_EQ(read.IniFile, folder.Path() + "TAVA.INI");
  EXPECT_EQ(read.ListenAddress, "0.0.0.0");
  EXPECT_EQ(read.Port, 8080);
  EXPECT_EQ(read.WebServicesMap, folder.Path() + "Modules/Tava/");
  EXPECT_EQ(read.MaxBodySize, 1000u);
  EXPECT_EQ(read.MaxBodyMemory, 5000u);
  EXPECT_EQ(read.RequestThreads, 5);
  EXPECT_EQ(read.BodyTimeoutSeconds, 7);

  folder.Write("TAVA.INI", "[TavaServer]\nMaxBodySize=veel\nBodyTimeout=0\nMaxBodyMemory=0\n");
  EXPECT_EQ(LoadServerSettings(folder.Path()).MaxBodySize, 64u * 1024 * 1024);
  EXPECT_EQ(LoadServerSettings(folder.Path()).MaxBodyMemory, 256u * 1024 * 1024);
  EXPECT_EQ(LoadServerSettings(folder.Path()).BodyTimeoutSeconds, 60);
}

TEST(ServerSettingsTest, FlagsOverrideTheSettings) {
  TServerSettings settings;
  bool help = false;
  EXPECT_EQ(ApplyArguments({"--address", "::1", "--port", "0", "--max-body", "10", "--request-threads", "3",
                            "--io-threads", "2", "--web-services", "/srv/ws", "--max-body-memory", "20"},
                           settings, help),
            std::nullopt);
  EXPECT_FALSE(help);
  EXPECT_EQ(settings.ListenAddress, "::1");
  EXPECT_EQ(settings.Port, 0);
  EXPECT_EQ(settings.MaxBodySize, 10u);
  EXPECT_EQ(settings.MaxBodyMemory, 20u);
  EXPECT_EQ(settings.RequestThreads, 3);
  EXPECT_EQ(settings.IoThreads, 2);
  EXPECT_EQ(settings.WebServicesMap, "/srv/ws/");

  EXPECT_EQ(ApplyArguments({"--help"}, settings, help), std::nullopt);
  EXPECT_TRUE(help);

  const std::vector<std::vector<std::string>> wrong = {
      {"--port", "65536"}, {"--port", "8o"}, {"--port"}, {"--max-body", "0"}, {"--max-body-memory", "x"}, {"--request-threads", "-1"}, {"--verbose", "1"}};
  for (const auto& args : wrong) {
    EXPECT_NE(ApplyArguments(args, settings, help), std::nullopt) << args[0];
  }
}

}  // namespace
