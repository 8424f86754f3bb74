#include "BestandsVersie.h"

#include <gtest/gtest.h>

#include "../foundation/TempFolder.h"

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
      {"head.so", module.substr(0, 64)},                 // header only: the section table is missing
      {"cut.so", module.substr(0, module.size() / 2)},   // section table cut off
  };
  for (const auto& [name, content] : cases) {
    EXPECT_EQ(BestandsVersie(folder.Write(name, content)), "") << name;
  }
  EXPECT_EQ(BestandsVersie(""), "");
  EXPECT_EQ(BestandsVersie(folder.Path() + "missing.so"), "");
  EXPECT_EQ(BestandsVersie("/proc/self/exe"), "");  // an ELF file without the section
}

}  // namespace
