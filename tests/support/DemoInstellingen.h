// Test support: the demonstration settings of the run command
// (database/schema/demo-settings.sql), loaded statement by statement into a
// test database, so that tests run on what a newcomer sees.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "TestDatabase.h"
#include "ZaakMappen.h"

// The checkout this file belongs to.
inline const std::filesystem::path kBronMap = std::filesystem::path(__FILE__).parent_path() / "../..";

inline std::string LeesBronBestand(const std::filesystem::path& relatief) {
  std::ifstream in(kBronMap / relatief, std::ios::binary);
  std::ostringstream tekst;
  tekst << in.rdbuf();
  return tekst.str();
}

// The text with the first occurrence of a part replaced; the part must be there.
inline std::string Vervang(std::string tekst, const std::string& oud, const std::string& nieuw) {
  const std::size_t plaats = tekst.find(oud);
  EXPECT_NE(plaats, std::string::npos) << oud;
  if (plaats != std::string::npos) tekst.replace(plaats, oud.size(), nieuw);
  return tekst;
}

// Runs the file's statements (each ending in ";" at the end of a line;
// comment lines skipped).
inline void LaadDemoInstellingen(const TTestDatabase& database) {
  std::string statement;
  std::istringstream demo(LeesBronBestand("database/schema/demo-settings.sql"));
  for (std::string regel; std::getline(demo, regel);) {
    if (regel.rfind("--", 0) == 0) continue;
    statement += regel + "\n";
    if (!regel.empty() && regel.back() == ';') {
      database.Sql(statement);
      statement.clear();
    }
  }
}

// A database suite on the demonstration settings, whose case folders go to a
// temporary folder for as long as the suite runs:
// class XTest : public TDemoSuite<XTest> {}. A suite that needs more settings
// adds them in its own SetUpTestSuite after calling this one.
template <class Derived, class Base = ::testing::Test>
class TDemoSuite : public TDatabaseSuite<Derived, Base> {
 protected:
  static void SetUpTestSuite() {
    TDatabaseSuite<Derived, Base>::SetUpTestSuite();
    LaadDemoInstellingen(TDatabaseSuite<Derived, Base>::Database());
    mappen_ = std::make_unique<TZaakMappenWortel>();
  }
  static void TearDownTestSuite() {
    mappen_.reset();
    TDatabaseSuite<Derived, Base>::TearDownTestSuite();
  }
  // The root of the case folders.
  static const std::string& MappenWortel() { return mappen_->Path(); }

 private:
  inline static std::unique_ptr<TZaakMappenWortel> mappen_;
};
