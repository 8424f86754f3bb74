// The version of the application database, as VWADM_DATABASE_INFO reports
// it, and the rule by which versions are compared: every "." becomes "0" and
// the text is read as one whole number, so "3.1.10" (301010) counts as later
// than "3.2.0" (30200), and "3.2" (302) as earlier than "3.1.0" (30100).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TSQLConnection;

class TVersion {
 public:
  // The version text, without leading and trailing blanks and control
  // characters; empty until read.
  std::string Versie;
  // Its number; 0 until read.
  std::int32_t Nummer = 0;

  // Reads the version with "select databaseversie from VWADM_DATABASE_INFO"
  // on the open connection. Reading again replaces the values. A database
  // error passes to the caller.
  void Create(TSQLConnection& connection);

  // The database version is at least the given one (compared by number).
  bool IsMinimaal(std::string_view versie) const { return VersieNummer(versie) <= Nummer; }

  // The number of a version text; 0 for a text that is then no whole number
  // or lies outside 32 bits.
  static std::int32_t VersieNummer(std::string_view versie);
};
