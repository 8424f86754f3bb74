// Test support: the demonstration settings of the run command
// (database/schema/demo-settings.sql), loaded statement by statement into a
// test database, so that tests run on what a newcomer sees.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestDatabase.h"

// The checkout this file belongs to.
inline const std::filesystem::path kBronMap = std::filesystem::path(__FILE__).parent_path() / "../..";

inline std::string LeesBronBestand(const std::filesystem::path& relatief) {
  std::ifstream in(kBronMap / relatief, std::ios::binary);
  std::ostringstream tekst;
  tekst << in.rdbuf();
  return tekst.str();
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
