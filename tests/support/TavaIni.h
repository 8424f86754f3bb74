// "TAVA.INI" as the tests, the benchmarks and the scripts write it (the
// scripts through the tava-ini program of this folder): the server's section,
// the log's section, and the web services listed under [WebServices], each
// with a section of its own and its database pass phrase enciphered.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Configuratie.h"

struct TTavaIni {
  // A first line "; Commentaar" when given.
  std::string Commentaar;
  // The lines of [TavaServer] ("Port=0"); no section when there are none.
  std::vector<std::string> Server;
  // The lines of [Log] ("Level=7"); no section when there are none.
  std::vector<std::string> Log;
  // The web services by section name. Each section holds Omschrijving and
  // Dll, the database coupling when a Driver is given (User as written, the
  // Password enciphered), and CertificaatWachtwoord (cipher text) when given.
  std::vector<std::pair<std::string, TWebService>> Diensten;

  // A PostgreSQL coupling to 127.0.0.1 port 1, where no database answers.
  static TWebService ZonderDatabase();

  std::string Text() const;
  // Writes folder/TAVA.INI, readable by its owner only; the file's path.
  std::string Schrijf(const std::string& folder) const;
};
