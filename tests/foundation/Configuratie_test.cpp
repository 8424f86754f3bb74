/*
 * Checks how settings are read from an ini file on disk and handed to readers as snapshots that do
 * not change. Each test writes TAVA.INI in a temporary folder, lets the holder load it and
 * inspects the snapshot. The holder keeps state between loads, so several tests load twice to see
 * what a later file resets, what a failed load leaves standing and what an earlier reader still
 * holds. The last test reloads while eight threads read, to show that list and settings change
 * together.
 */
#include "Configuratie.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Crypt.h"
#include "TempFolder.h"

namespace {

class ConfiguratieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.MakeFolder("WebServices");
    // A web service is kept only if its library file exists, so these must be in place before a
    // load. Their content is plain text, which suffices because loading the settings does not open
    // them as libraries.
    folder.Write("WebServices/Lm_RoreZUR_VSK.so", "module");
    folder.Write("WebServices/Lm_Ander.so", "module");
    // This must come before the first load, since TAVA.INI and a relative WebServicesMap are both
    // looked up from this folder.
    houder.SetExePath(folder.Path());
  }

  void WriteIni(const std::string& content) { folder.Write("TAVA.INI", content); }

  // The snapshot is returned after a failed load as well, so a test can look at what such a load
  // left behind. A wrong result is reported without ending the test.
  std::shared_ptr<const TtpvConfiguratie> Load(const std::string& content, bool expected) {
    WriteIni(content);
    EXPECT_EQ(houder.Load("TAVA.INI"), expected);
    return houder.Snapshot();
  }

  // The description is included because several sections may name the same library; the module
  // name alone would not tell which section was kept.
  static std::vector<std::string> Names(const TtpvConfiguratie& c) {
    std::vector<std::string> names;
    for (const auto& w : c.WebServices) names.push_back(w->Name + "|" + w->Omschrijving);
    return names;
  }

  TempFolder folder;
  TConfiguratieHouder houder;
};

// Several tests rely on these values: two services in this order, the second described as
// "Tweede", and log level 4.
const std::string TwoServices =
    "[TavaServer]\r\nPort=8081\r\n"
    "[Log]\r\nLevel=4\r\nBestand=/var/log/tava/tava.log\r\nMapSaveBericht=/srv/berichten\r\n"
    "MapOloZaakBenBezig=/srv/bezig\r\n"
    "[WebServices]\r\nEen=1\r\nTwee=1\r\n"
    "[Een]\r\nOmschrijving=Eerste\r\nDll=Lm_RoreZUR_VSK.so\r\n"
    "[Twee]\r\nOmschrijving=Tweede\r\nDll=Lm_Ander.so\r\n";

}  // namespace

TEST_F(ConfiguratieTest, ReadsEverySettingAndItsDefaults) {
  // The user and password are enciphered at run time, so the test needs no stored cipher text and
  // checks that reading reverses Encrypt.
  const std::string user = Encrypt("lumo_app");
  const std::string password = Encrypt("Ge'heim;=1");
  const auto c = Load(
      "[TavaServer]\nTargetNameSpace=urn:tava\nWebServicesMap=WebServices\n"
      "[Log]\nLevel=7\nBestand=C:\\logs\\tava.log\nMapSaveBericht=\\srv\\berichten\\\n"
      "[TestData]\nAan=1\nUit=0\nWoord=ja\nOok=-1\n"
      "[WebServices]\nLumo=1\n"
      "[Lumo]\nOmschrijving=Lumo productie\nDll=Lm_RoreZUR_VSK.so\nDriver=3\nHost=db.local\n"
      "Instance=ORCL\nDatabase=lumo\nUser=" + user + "\nPassword=" + password +
          "\nKop1=k1\nKop2=k2\nCertificaatWachtwoord=A1B2\n",
      true);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ExePath, folder.Path());
  EXPECT_EQ(c->ListenAddress, "127.0.0.1");
  EXPECT_EQ(c->Port, 80);
  // A relative folder gets the program folder in front and a slash at the end, so a library name
  // can be appended directly.
  EXPECT_EQ(c->WebServicesMap, folder.Path() + "WebServices/");
  EXPECT_EQ(c->TargetNameSpace, "urn:tava");
  EXPECT_EQ(c->LogLevel, 7);
  EXPECT_EQ(c->LogBestand, "C:/logs/tava.log");
  // Backslashes become slashes, and a path that already ends in one gets no second.
  EXPECT_EQ(c->MapSaveBericht, "/srv/berichten/");
  EXPECT_EQ(c->MapOloZaakBenBezig, "");
  // A key is listed when its value reads as a number other than 0. That lets in 1 and -1 and keeps
  // out 0 and the word "ja".
  EXPECT_EQ(c->TestData, (std::vector<std::string>{"Aan", "Ook"}));
  ASSERT_EQ(c->WebServices.size(), 1u);
  const TWebService& w = *c->WebServices[0];
  // The first service kept becomes the current one; it is the same object as in the list, not a
  // copy.
  EXPECT_EQ(c->HuidigeWebService, c->WebServices[0]);
  EXPECT_EQ(w.Omschrijving, "Lumo productie");
  EXPECT_EQ(w.Dll, folder.Path() + "WebServices/Lm_RoreZUR_VSK.so");
  EXPECT_EQ(w.DllFileName, "Lm_RoreZUR_VSK.so");
  EXPECT_EQ(w.Name, "Lm_RoreZUR_VSK");
  EXPECT_EQ(w.Driver, "3");
  EXPECT_EQ(w.Host, "db.local");
  // The section has no Port line, so this is the default for a service, separate from the server's
  // own default of 80.
  EXPECT_EQ(w.Port, 1521);
  EXPECT_EQ(w.Instance, "ORCL");
  EXPECT_EQ(w.Database, "lumo");
  EXPECT_EQ(w.User, "lumo_app");
  EXPECT_EQ(w.UserAsWritten, user);
  EXPECT_EQ(w.Password, "Ge'heim;=1");
  EXPECT_EQ(w.Kop1, "k1");
  EXPECT_EQ(w.Kop2, "k2");
  EXPECT_EQ(w.CertificaatWachtwoord, "A1B2");  // kept enciphered until needed

  // Defaults of an all but empty file.
  const auto d = Load("[WebServices]\nX=1\n[X]\nOmschrijving=x\nDll=Lm_Ander.so\n", true);
  EXPECT_EQ(d->TargetNameSpace, TtpvConfiguratie::DefaultTargetNameSpace);
  // The previous load of this same holder set level 7 and a log file. A load that gets as far as
  // [Log] thus puts absent keys back to their defaults instead of keeping the old values.
  EXPECT_EQ(d->LogLevel, 0);
  EXPECT_EQ(d->LogBestand, "");
  EXPECT_TRUE(d->TestData.empty());
}

TEST_F(ConfiguratieTest, CredentialsDecipherAsStored) {
  struct Case {
    std::string user, password, expectedUser, expectedPassword;
  } cases[] = {
      {"jansen", "", "Decryption-Error", ""},                         // plain user: as written
      {Encrypt("ab"), Encrypt("cd") + "F", "ab", "cd"},              // odd length: last digit ignored
      {"", "wachtwoord", "", "Decryption-Error"},                    // a plain password never works
  };
  for (const auto& c : cases) {
    const auto cfg = Load("[WebServices]\nA=1\n[A]\nOmschrijving=a\nDll=Lm_Ander.so\nUser=" + c.user +
                              "\nPassword=" + c.password + "\n",
                          true);
    ASSERT_EQ(cfg->WebServices.size(), 1u);
    EXPECT_EQ(cfg->WebServices[0]->User, c.expectedUser) << c.user;
    // The text from the file is kept beside the deciphered user, so a user name that was written
    // plainly can still be read after deciphering has failed.
    EXPECT_EQ(cfg->WebServices[0]->UserAsWritten, c.user);
    EXPECT_EQ(cfg->WebServices[0]->Password, c.expectedPassword) << c.password;
  }
}

TEST_F(ConfiguratieTest, OnlyListedValidWebServicesAreKeptInFileOrder) {
  const auto c = Load(
      "[WebServices]\nA=1\nB=0\nC=1\nD=1\nE=true\nF=1\nG=1\nA=1\n"
      "[A]\nOmschrijving=a\nDll=Lm_Ander.so\n"
      "[B]\nOmschrijving=b\nDll=Lm_RoreZUR_VSK.so\n"
      "[C]\nOmschrijving=c\nDll=Lm_Ontbreekt.so\n"  // library file missing
      "[D]\nDll=Lm_RoreZUR_VSK.so\n"                 // no description
      "[E]\nOmschrijving=e\nDll=Lm_RoreZUR_VSK.so\n"
      "[F]\nOmschrijving=f\nDll=\n"                  // the folder is no library file
      "[G]\nOmschrijving=g\nDll=Lm_RoreZUR_VSK.so\n",
      true);
  // B is switched off, and E fails because its value is "true" and not 1. A is listed twice but
  // appears once. C, D and F fail on the grounds given beside them, which leaves A and G.
  EXPECT_EQ(Names(*c), (std::vector<std::string>{"Lm_Ander|a", "Lm_RoreZUR_VSK|g"}));
  EXPECT_EQ(c->HuidigeWebService->Omschrijving, "a");
}

TEST_F(ConfiguratieTest, ZoekWebServiceMatchesTheModuleNameWithoutCase) {
  // The two paths differ in folder and case, yet their module names are equal when case is
  // ignored. That makes the list order decide between them.
  folder.Write("WebServices/oud/LM_ROREZUR_VSK.SO", "module");
  folder.Write("WebServices/Lm_RoreZUR_VSK.SO", "module");
  folder.Write("WebServices/abc1.so", "module");
  folder.Write("WebServices/abc2.so", "module");
  const auto c = Load(
      "[WebServices]\nSub=1\nTop=1\nAbc1=1\nAbc2=1\n"
      "[Sub]\nOmschrijving=sub\nDll=oud\\LM_ROREZUR_VSK.SO\n"  // "\" reads as "/"
      "[Top]\nOmschrijving=top\nDll=Lm_RoreZUR_VSK.SO\n"
      "[Abc1]\nOmschrijving=abc1\nDll=abc1.so\n"
      "[Abc2]\nOmschrijving=abc2\nDll=abc2.so\n",
      true);
  EXPECT_EQ(c->WebServices[0]->Dll, folder.Path() + "WebServices/oud/LM_ROREZUR_VSK.SO");
  EXPECT_EQ(c->WebServices[0]->Name, "LM_ROREZUR_VSK");
  EXPECT_EQ(c->WebServices[1]->Name, "Lm_RoreZUR_VSK");
  struct Case {
    std::string dllFileName, found;
  } cases[] = {
      {"Lm_RoreZUR_VSK.so", "sub"}, {"lm_rorezur_vsk.so", "sub"}, {"LM_ROREZUR_VSK.SO", "sub"},
      {"/opt/tava/WebServices/Lm_RoreZUR_VSK.so", "sub"},
      {"abc1.so", "abc1"},          {"abc2.so", "abc2"},          {"abc.so", ""},
      {"Lm_RoreZUR_VSK", "sub"},    {"Lm_RoreZUR_VSK.so.1", ""},  {"", ""},
  };
  // Folder and last extension are removed before comparing. So "Lm_RoreZUR_VSK.so.1" leaves
  // "Lm_RoreZUR_VSK.so" and finds nothing, and "abc" is not taken for "abc1". Of two matches the
  // first in the list wins, which is why "sub" is found and never "top".
  for (const auto& k : cases) {
    const auto found = c->ZoekWebService(k.dllFileName);
    EXPECT_EQ(found ? found->Omschrijving : "", k.found) << k.dllFileName;
  }
}

TEST_F(ConfiguratieTest, FailedLoadsKeepWhatWasReadAndEmptyTheList) {
  // Before any load there is no snapshot at all. After a failed one there is, with an empty list,
  // so a reader must expect null only until the first load.
  EXPECT_EQ(houder.Snapshot(), nullptr);
  EXPECT_FALSE(houder.Load("TAVA.INI"));  // no file yet
  ASSERT_NE(houder.Snapshot(), nullptr);
  EXPECT_TRUE(houder.Snapshot()->WebServices.empty());

  const auto good = Load(TwoServices, true);
  ASSERT_EQ(good->WebServices.size(), 2u);

  // A missing web-service folder stops before [Log]: the old log settings stay.
  const auto noFolder = Load("[TavaServer]\nPort=9000\nWebServicesMap=Nergens\n[Log]\nLevel=1\n", false);
  // The port was read before the load stopped and is therefore new, while level 4 below still
  // comes from the previous file.
  EXPECT_EQ(noFolder->Port, 9000);
  EXPECT_EQ(noFolder->WebServicesMap, folder.Path() + "Nergens/");
  EXPECT_EQ(noFolder->LogLevel, 4);
  EXPECT_EQ(noFolder->LogBestand, "/var/log/tava/tava.log");
  EXPECT_TRUE(noFolder->WebServices.empty());
  // The current service is cleared together with the list, so it cannot point to a service that is
  // no longer listed.
  EXPECT_EQ(noFolder->HuidigeWebService, nullptr);
  EXPECT_EQ(noFolder->ZoekWebService("Lm_Ander.so"), nullptr);

  // No valid web service: everything else is read.
  const auto noService = Load("[Log]\nLevel=abc\nBestand=/tmp/x.log\n[TestData]\nT=1\n[WebServices]\nA=1\n", false);
  // A level that is not a number reads as 0 and does not stop the load, as the sections after it
  // show.
  EXPECT_EQ(noService->LogLevel, 0);
  EXPECT_EQ(noService->LogBestand, "/tmp/x.log");
  EXPECT_EQ(noService->TestData, (std::vector<std::string>{"T"}));
  EXPECT_TRUE(noService->WebServices.empty());

  // What an earlier reader holds stays as it was.
  EXPECT_EQ(good->WebServices.size(), 2u);
  EXPECT_EQ(good->LogLevel, 4);
}

TEST_F(ConfiguratieTest, BadFilesFailWithoutHarm) {
  std::string binary;
  // As 131 is odd, every run of 256 steps yields each byte value once, so the data includes zero
  // bytes, line ends, brackets and equals signs.
  for (int i = 0; i < 65536; ++i) binary.push_back(static_cast<char>((i * 131 + 7) % 256));
  // The valid sections come first, and the filler sits in a section of its own that no service
  // uses. The growing length in each key keeps the keys distinct.
  std::string huge = TwoServices + "[Ruis]\n";
  while (huge.size() < 10 * 1024 * 1024) huge += "Sleutel" + std::to_string(huge.size()) + "=" + std::string(3000, 'w') + "\n";
  struct Case {
    std::string name, content;
    bool expected;
  } cases[] = {
      {"empty", "", false},
      {"binary", binary, false},
      {"10 MB", huge, true},
      {"only junk lines", "\x01\x02\r\n[[[\n===\n", false},
  };
  for (const auto& c : cases) {
    WriteIni(c.content);
    EXPECT_EQ(houder.Load("TAVA.INI"), c.expected) << c.name;
  }

  // A folder in place of the file.
  std::filesystem::remove(folder.Path() + "TAVA.INI");
  folder.MakeFolder("TAVA.INI");
  EXPECT_FALSE(houder.Load("TAVA.INI"));
  std::filesystem::remove(folder.Path() + "TAVA.INI");

  // A file that cannot be read (not testable as root, who reads anything).
  const std::string path = folder.Write("TAVA.INI", TwoServices);
  if (geteuid() != 0) {
    // The mode takes away all access, so the file exists but opening it fails, unlike the missing
    // file tested elsewhere.
    chmod(path.c_str(), 0);
    EXPECT_FALSE(houder.Load("TAVA.INI"));
  }
}

TEST_F(ConfiguratieTest, AWorkerKeepsItsSnapshotAcrossAReload) {
  const auto before = Load(TwoServices, true);
  // The chosen service is held by its own shared pointer, so it stays valid and unchanged after
  // the holder has moved on to an empty list.
  const std::shared_ptr<const TWebService> chosen = before->ZoekWebService("Lm_Ander.so");
  ASSERT_NE(chosen, nullptr);
  std::filesystem::remove(folder.Path() + "TAVA.INI");
  EXPECT_FALSE(houder.Load("TAVA.INI"));
  EXPECT_TRUE(houder.Snapshot()->WebServices.empty());
  EXPECT_EQ(before->WebServices.size(), 2u);
  EXPECT_EQ(chosen->Omschrijving, "Tweede");
}

TEST_F(ConfiguratieTest, ReadersNeverSeeAHalfLoadedList) {
  // Two files that differ in every web service; a reader must always see all
  // of one or all of the other (or, between them, a failed load's empty list).
  std::string many = "[WebServices]\n";
  std::string sections;
  for (int i = 0; i < 50; ++i) {
    many += "S" + std::to_string(i) + "=1\n";
    sections += "[S" + std::to_string(i) + "]\nOmschrijving=veel\nDll=Lm_Ander.so\n";
  }
  const std::string versions[] = {TwoServices, many + sections};
  // This first load must succeed before the threads start, because they use the snapshot without a
  // null check.
  ASSERT_TRUE(Load(versions[0], true));

  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::atomic<long> reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 8; ++t) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const auto c = houder.Snapshot();
        const std::size_t n = c->WebServices.size();
        const bool whole =
            (n == 2 && c->WebServices[1]->Omschrijving == "Tweede") ||
            (n == 50 && c->WebServices[49]->Omschrijving == "veel");
        // The test for a whole list comes first, so front() is not called on an empty one. An
        // empty list counts as bad here, since each load in the loop is expected to succeed.
        if (!whole || c->HuidigeWebService != c->WebServices.front() || c->LogLevel != 4) ++bad;
        ++reads;
      }
    });
  }
  // Failures in this loop are only recorded. Leaving the test at this point would destroy threads
  // that are still running, which ends the program.
  for (int i = 0; i < 200; ++i) {
    // The file with 50 services has no [Log] section of its own. Without this addition its level
    // would be 0 and the readers' check for 4 would fail.
    WriteIni(versions[i % 2] + "[Log]\nLevel=4\n");
    // Each reload reads the file again; a reader is never stopped by it.
    EXPECT_TRUE(houder.Load("TAVA.INI"));
  }
  // The flag must be set before the joins, as the readers loop until they see it.
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(bad.load(), 0);
  // Without this check the test would also pass if no reader had ever looked at a snapshot.
  EXPECT_GT(reads.load(), 0);
}
