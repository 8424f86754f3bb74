// Test support for the workers: a folder that stands for the web server's
// executable folder, with "TAVA.INI" and the web-service folder, and the
// process log's lines read back.
#pragma once

#include <string>
#include <vector>

#include "Configuratie.h"
#include "TavaIni.h"
#include "TempFolder.h"
#include "TestDatabase.h"

// The process log of this test program: one file for all its tests.
class TTestLog {
 public:
  static TTestLog& Get();
  const std::string& Bestand() const { return bestand_; }
  // Where the lines written from now on begin.
  std::size_t Markeer() const;
  // The lines written since the mark, without their time: "SOURCE - TEXT";
  // only those of the source when it is given.
  std::vector<std::string> Regels(std::size_t mark, const std::string& bron = {}) const;

 private:
  TTestLog();
  TempFolder map_;
  std::string bestand_;
};

// An executable folder with a web-service folder.
class TExeMap {
 public:
  TExeMap();
  const std::string& Path() const { return map_.Path(); }
  // Makes a module file in the web-service folder; its path.
  std::string Module(const std::string& naam, const std::string& inhoud = "module") const;
  // Writes TAVA.INI with the log at level 7 into the test log and the
  // further [Log] lines given (the folders), and one web service per module
  // name (those not made with Module are missing and so not kept) coupled to
  // the database (or to a port where nothing listens, when database is null).
  void SchrijfIni(const std::vector<std::string>& modules, const TTestDatabase* database,
                  const std::vector<std::string>& log = {}) const;
  // A configuration holder that loads from this folder.
  std::unique_ptr<TConfiguratieHouder> Houder() const;

 private:
  TempFolder map_;
};

// The file name of this test program, which is the running module here.
std::string EigenModuleNaam();
