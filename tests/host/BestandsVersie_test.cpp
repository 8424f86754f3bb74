#include "ModuleVersie.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>

#include "TempFolder.h"

namespace {

TEST(BestandsVersieTest, ReadsTheVersionTheBuildEmbedded) {
  EXPECT_EQ(BestandsVersie(MODULE_FILE), PROJECT_VERSION_TEXT);
}

// The module file with a field of its ELF header overwritten.
template <class T>
std::string WithHeaderField(std::string module, std::size_t offset, T value) {
  std::memcpy(module.data() + offset, &value, sizeof value);
  return module;
}

TEST(BestandsVersieTest, EmptyForFilesWithoutAVersionSection) {
  TempFolder folder;
  const std::string module = ReadFile(MODULE_FILE);
  ASSERT_GT(module.size(), 4096u);
  Elf64_Ehdr header;
  std::memcpy(&header, module.data(), sizeof header);
  const std::pair<const char*, std::string> cases[] = {
      {"empty.so", ""},
      {"text.so", "not a module at all"},
      // The version text alone, or after the marker that once stood before
      // it: text that any file (a test's data) may hold, not a version.
      {"version.so", std::string(PROJECT_VERSION_TEXT) + '\0'},
      {"marker.so", std::string("TAVA-VERSION:") + PROJECT_VERSION_TEXT + '\0'},
      // Damaged module files: read within their bounds, and no version.
      {"head.so", module.substr(0, 64)},
      {"half.so", module.substr(0, header.e_shoff + 8)},
      {"far.so", WithHeaderField(module, offsetof(Elf64_Ehdr, e_shoff), Elf64_Off{~0ull - 16})},
      {"names.so", WithHeaderField(module, offsetof(Elf64_Ehdr, e_shstrndx), Elf64_Half{header.e_shnum})},
      {"count.so", WithHeaderField(module, offsetof(Elf64_Ehdr, e_shnum), Elf64_Half{0xfff0})},
      {"entry.so", WithHeaderField(module, offsetof(Elf64_Ehdr, e_shentsize), Elf64_Half{8})},
  };
  for (const auto& [name, content] : cases) {
    EXPECT_EQ(BestandsVersie(folder.Write(name, content)), "") << name;
  }
  EXPECT_EQ(BestandsVersie(""), "");
  EXPECT_EQ(BestandsVersie(folder.Path() + "missing.so"), "");
  EXPECT_EQ(BestandsVersie("/bin/sh"), "");  // a program without a version
}

}  // namespace
