#include "ModuleVersie.h"

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace {

TEST(BestandsVersieTest, ReadsTheVersionTheBuildEmbedded) {
  EXPECT_EQ(BestandsVersie(MODULE_FILE), PROJECT_VERSION_TEXT);
}

TEST(BestandsVersieTest, EmptyForFilesWithoutAVersion) {
  TempFolder folder;
  const std::string module = ReadFile(MODULE_FILE);
  ASSERT_GT(module.size(), 4096u);
  const std::pair<const char*, std::string> cases[] = {
      {"empty.so", ""},
      {"text.so", "not a module at all"},
      {"head.so", module.substr(0, 64)},  // the header of a module file only
      {"marker.so", std::string("TAVA-VERSION:") + "1.0"},  // no end to the version text
  };
  for (const auto& [name, content] : cases) {
    EXPECT_EQ(BestandsVersie(folder.Write(name, content)), "") << name;
  }
  EXPECT_EQ(BestandsVersie(""), "");
  EXPECT_EQ(BestandsVersie(folder.Path() + "missing.so"), "");
  EXPECT_EQ(BestandsVersie("/bin/sh"), "");  // a program without a version
}

}  // namespace
