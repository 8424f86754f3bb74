/*
 * Exercises a log file shared by threads and by separately loaded modules, by writing through it
 * and then reading the file back as lines. A log is opened with a file and a level, filters each
 * write by that level, and adds a closing line when it is destroyed; tests that expect this line
 * therefore end the log's scope before they read. Failures to open are checked on the captured
 * console, later failures to append as exceptions. The closing tests cover the path helpers that
 * give a module its title and folder.
 */
#include "Log.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ModulePath.h"
#include "TempFolder.h"

namespace {

// Splits on CR LF alone, so a bare LF stays visible inside a line. Text after the last CR LF gets
// a marker, which makes an unfinished line fail the comparison instead of passing for a whole one.
std::vector<std::string> Lines(const std::string& path) {
  const std::string content = ReadFile(path);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t end = content.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(content.substr(start) + "<no CR LF>");
      break;
    }
    lines.push_back(content.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

class LogTest : public ::testing::Test {
 protected:
  TFixedClock clock{EncodeDateTime(2024, 3, 5, 14, 7, 9, 450)};
  TempFolder folder;
  std::string file = folder.Path() + "tava.log";
};

}  // namespace

TEST_F(LogTest, FirstOpeningWritesTheHeaderLines) {
  {
    TtlvLog log(clock, "Lm_Test");
    log.Open(file, 4);
    log.Write(4, "TWebModule", "Request ontvangen");
    log.Write(5, "TWebModule", "not written");
  }
  EXPECT_EQ(ReadFile(file),
            "14:07:09 ! Created New Log File\r\n"
            "14:07:09 ! TtlvLog - DEBUGGER ON 05-03-2024\r\n"
            "14:07:09 ! TtlvLog - \r\n"
            "14:07:09 ! TWebModule - Request ontvangen\r\n"
            "14:07:09 ! Lm_Test terminated\r\n");
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask 0007 picks the read, write and execute bits for others.
  EXPECT_EQ(st.st_mode & 0007, 0u);  // no access for others
}

TEST_F(LogTest, LaterOpeningsChangeOnlyTheLevel) {
  TtlvLog log(clock, "t");
  log.Open(file, 3);
  const std::string other = folder.Path() + "other.log";
  // A text is written when the log's level is above zero and the text's level is not higher than
  // it. At level 3 a text of level -2 passes; at level 0 or -1 nothing does, not even a text of
  // level -1 or -5. A later positive level switches the log on again.
  struct Step {
    int openLevel;  // 99: no Open in this step
    int writeLevel;
    bool written;
  } steps[] = {
      {99, 4, false}, {99, 3, true}, {99, 1, true}, {99, 0, true}, {99, -2, true},
      {7, 7, true},   {7, 8, false}, {0, 0, false}, {0, -1, false}, {2, 2, true},
      {-1, -1, false}, {-1, -5, false}, {-1, 1, false}, {1, 1, true},
  };
  int n = 0;
  for (const auto& s : steps) {
    if (s.openLevel != 99) log.Open(other, s.openLevel);
    const std::size_t before = Lines(file).size();
    log.Write(s.writeLevel, "T", "line " + std::to_string(n));
    EXPECT_EQ(Lines(file).size(), before + (s.written ? 1 : 0))
        << "step " << n << ": open " << s.openLevel << ", write " << s.writeLevel;
    ++n;
  }
  EXPECT_EQ(log.FileName(), file);
  // A second file name is ignored: the lines keep going to the first file, and the other is never
  // made.
  EXPECT_FALSE(std::filesystem::exists(other));
}

TEST_F(LogTest, EachTextIsOneLineThatBeginsWithItsTime) {
  TtlvLog log(clock, "t");
  log.Open(file, 7);
  using namespace std::string_literals;
  // A CR LF pair becomes one blank, as does a lone CR, a lone LF or a tab. Other control bytes,
  // 0x7F included, become a question mark, while 0x80 is kept. The s suffix keeps the text beyond
  // its NUL, and the split literal stops the c from being read as part of the hex escape.
  const struct {
    const char* what;
    std::string text;
    std::string line;
  } cases[] = {
      {"a database's refused write over two lines",
       "Update van dataset 'TblTbWorker' mislukt! ERROR:  null value\nDETAIL:  Failing row contains (1).",
       "Update van dataset 'TblTbWorker' mislukt! ERROR:  null value DETAIL:  Failing row contains (1)."},
      {"a body with CR LF, a lone CR and a tab", "<a>\r\n<b>x</b>\r<c>\t</c></a>", "<a> <b>x</b> <c> </c></a>"},
      {"NUL and other control bytes", "a\0b\x01\x1f\x7f\x80" "c"s, "a?b???\x80" "c"},
  };
  for (const auto& c : cases) {
    const std::size_t before = Lines(file).size();
    log.Write(7, "Bron", c.text);
    const std::vector<std::string> lines = Lines(file);
    EXPECT_EQ(lines.size(), before + 1) << c.what;
    // EXPECT_EQ does not end the test, so this guard keeps the index inside the vector when no
    // line was added.
    if (lines.size() > before) {
      EXPECT_EQ(lines[before], "14:07:09 ! Bron - " + c.line) << c.what;
    }
  }
}

TEST_F(LogTest, LevelZeroOrNoFolderWritesNothingEver) {
  // A log asked for that cannot be had is said on the console, naming the
  // file; a log switched off is not.
  struct Case {
    std::string fileName;
    int level;
    std::string console;
  } cases[] = {
      {file, 0, ""},
      {folder.Path() + "missing/tava.log", 4,
       "t: the log file \"" + folder.Path() + "missing/tava.log\" cannot be opened for writing (its folder does not "
       "exist); nothing is logged until it can\n"},
      {"tava-no-folder.log", 4,
       "t: the log file \"tava-no-folder.log\" cannot be opened for writing (its folder does not exist); nothing is "
       "logged until it can\n"},
      {"", 4, "t: the log file \"\" cannot be opened for writing (no file is set); nothing is logged until it can\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    {
      TtlvLog log(clock, "t");
      log.Open(c.fileName, c.level);
      log.Open(c.fileName, c.level);  // said once
      // A failed opening leaves the level at 0, so later writes are dropped quietly instead of
      // raising.
      EXPECT_EQ(log.Level(), 0) << c.fileName;
      log.Write(0, "T", "x");
      log.Write(-5, "T", "x");
    }
    // Reading the capture after the scope ends also shows that destroying a log that never opened
    // says nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.console) << c.fileName;
    EXPECT_FALSE(std::filesystem::exists(c.fileName)) << c.fileName;
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST_F(LogTest, ADeletedFileIsMadeAgain) {
  {
    TtlvLog log(clock, "t");
    log.Open(file, 4);
    std::filesystem::remove(file);
    log.Write(4, "Src", "na verwijderen");
    // The title is read when the log closes, so the last line carries the new name.
    log.SetTitle("Lm_Later");
  }
  // A remade file starts with the creation line alone; the two lines about the debugger belong to
  // the first opening.
  EXPECT_EQ(Lines(file), (std::vector<std::string>{"14:07:09 ! Created New Log File",
                                                   "14:07:09 ! Src - na verwijderen",
                                                   "14:07:09 ! Lm_Later terminated"}));
}

TEST_F(LogTest, AFileThatCannotBeOpenedIsSaidAndTheLogGoesOnWhenItCan) {
  // A folder where the file should be: it cannot be opened for appending,
  // whoever runs the test.
  const std::string blocked = folder.MakeFolder("blocked.log");
  TtlvLog log(clock, "t");
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(log.Open(blocked, 4));
  const std::string console = testing::internal::GetCapturedStderr();
  // The reason after the bracket is left open, since it comes from the failure itself and is not
  // part of what is fixed here.
  EXPECT_TRUE(console.starts_with("t: the log file \"" + blocked + "\" cannot be opened for writing (")) << console;
  EXPECT_EQ(log.Level(), 0);
  EXPECT_NO_THROW(log.Write(1, "T", "x"));
  // Once it can be made, the next opening (the next module instance) opens it.
  std::filesystem::remove(blocked);
  log.Open(blocked, 4);
  log.Write(1, "T", "weer goed");
  EXPECT_EQ(Lines(blocked).front(), "14:07:09 ! Created New Log File");
  EXPECT_EQ(Lines(blocked).back(), "14:07:09 ! T - weer goed");
}

TEST_F(LogTest, AFileThatCannotBeAppendedToLaterRaisesAndReleasesTheLock) {
  TtlvLog log(clock, "t");
  log.Open(file, 4);
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  // Once the log has been opened its level stays 4, so a failing append reaches the caller, unlike
  // a failing first opening.
  EXPECT_THROW(log.Write(1, "T", "x"), EInOutError);
  // The level is tested before the file is touched, so a text that is filtered out cannot fail.
  EXPECT_NO_THROW(log.Write(5, "T", "above the level"));
  std::filesystem::remove(file);
  // Writing again after the exception shows that the failed write left the log usable.
  log.Write(1, "T", "weer goed");
  EXPECT_EQ(Lines(file).back(), "14:07:09 ! T - weer goed");
}

TEST_F(LogTest, ConcurrentWritersGiveWholeLinesAndLoseNone) {
  constexpr int Threads = 8;
  constexpr int PerThread = 10000;
  {
    TtlvLog log(SystemClock(), "t");
    // The writers wait for this flag, so they start together and compete for the first opening as
    // well as for the lines.
    std::atomic<bool> go{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t) {
      // The thread number is captured by value because the loop goes on changing it; the rest is
      // captured by reference and outlives the join below.
      writers.emplace_back([&, t] {
        while (!go.load()) std::this_thread::yield();
        // Every writer also opens, as each request does.
        log.Open(file, 4);
        for (int i = 0; i < PerThread; ++i) {
          log.Write(4, "W" + std::to_string(t), std::to_string(i) + " " + std::string(40, 'a' + t));
        }
      });
    }
    go = true;
    for (auto& w : writers) w.join();
  }
  const std::vector<std::string> lines = Lines(file);
  // Three header lines, 8 * 10000 texts and the closing line make 80004. A second header from a
  // competing opening would break the count.
  ASSERT_EQ(lines.size(), 3u + Threads * PerThread + 1u);
  // The real clock is used here, so the eight characters of the time are skipped; the next check
  // takes 25 characters to stop short of the date.
  EXPECT_EQ(lines[0].substr(8), " ! Created New Log File");
  EXPECT_EQ(lines[1].substr(8, 25), " ! TtlvLog - DEBUGGER ON ");
  EXPECT_EQ(lines[2].substr(8), " ! TtlvLog - ");
  EXPECT_EQ(lines.back().substr(8), " ! t terminated");
  // Thread 3 writes lines such as "W3 - 17 " followed by forty times the letter d. A line mixed
  // from two threads fails the pattern or the letter check that follows.
  const std::regex shape(R"(\d\d:\d\d:\d\d ! W([0-7]) - (\d+) ([a-h]{40}))");
  std::vector<std::set<int>> seen(Threads);
  for (std::size_t i = 3; i + 1 < lines.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, shape)) << lines[i];
    const int t = std::stoi(m[1]);
    ASSERT_EQ(m[3].str(), std::string(40, static_cast<char>('a' + t)));
    // The insertion fails for a number already seen, so a line written twice is noticed; the set
    // sizes below then show that none was lost.
    EXPECT_TRUE(seen[t].insert(std::stoi(m[2])).second) << lines[i];
  }
  for (int t = 0; t < Threads; ++t) EXPECT_EQ(seen[t].size(), static_cast<std::size_t>(PerThread));
}

TEST_F(LogTest, EachModuleCopyHasItsOwnLogClosedAtUnload) {
  // Two copies of one module under other names, as the web server loads them.
  const std::string names[] = {"Lm_Een", "Lm_Twee"};
  void* handles[2] = {};
  for (int i = 0; i < 2; ++i) {
    const std::string copy = folder.Path() + names[i] + ".so";
    // Loading one path twice would give the same module with the same state, so each name needs a
    // real copy.
    std::filesystem::copy_file(PROBE_MODULE, copy);
    // RTLD_LOCAL keeps the symbols of one copy from being used to resolve those of the other.
    handles[i] = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handles[i], nullptr) << dlerror();
  }
  for (int i = 0; i < 2; ++i) {
    using OpenAndWrite = void (*)(const char*, const char*);
    using Title = void (*)(char*, std::size_t);
    auto write = reinterpret_cast<OpenAndWrite>(dlsym(handles[i], "probe_open_and_write"));
    auto title = reinterpret_cast<Title>(dlsym(handles[i], "probe_title"));
    ASSERT_NE(write, nullptr);
    ASSERT_NE(title, nullptr);
    char buffer[256];
    title(buffer, sizeof buffer);
    // The title follows the file name of the copy, not the program that loaded it.
    EXPECT_EQ(std::string(buffer), names[i]);
    write((folder.Path() + names[i] + ".log").c_str(), names[i].c_str());
  }
  // Unloading is what ends each module's log, so the files are read only after this and must then
  // hold the closing line.
  for (void* handle : handles) EXPECT_EQ(dlclose(handle), 0);
  for (const std::string& name : names) {
    const std::vector<std::string> lines = Lines(folder.Path() + name + ".log");
    ASSERT_EQ(lines.size(), 5u) << name;
    EXPECT_EQ(lines[3].substr(8), " ! Probe - " + name);
    EXPECT_EQ(lines[4].substr(8), " ! " + name + " terminated");
  }
}

TEST(ModulePath, NamesTheRunningCode) {
  // The expected title is the name of the test program itself, so renaming that program breaks
  // this test.
  EXPECT_EQ(ApplicationTitle(), "foundation_Log_test");
  const std::string folder = ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(FileExists(folder + "foundation_Log_test"));
  EXPECT_TRUE(DirectoryExists(folder));
  EXPECT_FALSE(FileExists(folder));
}

TEST(ModulePath, FileNameRules) {
  struct Case {
    std::string path, fileName, folder, withoutExtension;
  } cases[] = {
      {"/opt/tava/WebServices/Lm_RoreZUR_VSK.so", "Lm_RoreZUR_VSK.so", "/opt/tava/WebServices/", "Lm_RoreZUR_VSK"},
      {"sub/abc1.so", "abc1.so", "sub/", "abc1"},
      {"Lm.X.DLL", "Lm.X.DLL", "", "Lm.X"},
      {"noext", "noext", "", "noext"},
      {"/a.b/", "", "/a.b/", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFileName(c.path), c.fileName) << c.path;
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(FileNameWithoutExtension(ExtractFileName(c.path)), c.withoutExtension) << c.path;
  }
  EXPECT_EQ(NormalisePathSeparators("C:\\a\\b/c"), "C:/a/b/c");
  EXPECT_EQ(IncludeTrailingSlash("a"), "a/");
  EXPECT_EQ(IncludeTrailingSlash("a/"), "a/");
  EXPECT_EQ(IncludeTrailingSlash(""), "/");
}
