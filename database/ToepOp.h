// The module map: the application's modules by number and letter, with the
// case table and the columns and tables that belong to each, and the module
// and sub-module of the message being processed.
//
// The catalogue is constant and shared; the current module and sub-module
// are values of one request (a TToepOp lives in that request's context).
#pragma once

#include <string>
#include <string_view>

class TVersion;

class TToepOp {
 public:
  // The longest case number the system generates.
  static constexpr int MaxNummerLengte = 20;

  // versie: the database version of the same request, for the letter of
  // module 13; without one module 13 is "F".
  explicit TToepOp(const TVersion* versie = nullptr) : versie_(versie) {}

  // The module of the message being processed (0 to 255; 0 for none) and its
  // sub-module (module 7: 1 establishments, 2 environmental permits).
  int Module = 0;
  int SubModule = 0;

  // The letter of the current module.
  std::string GeefModuleLetter() const { return ModuleNaarLetter(Module); }
  // The letter of a module; one blank for a number without a module. Module
  // 13 is "V" when this request's database version is at least 3.1.6, else
  // "F" (also when no version has been read).
  std::string ModuleNaarLetter(int module) const;
  // The module of the first character of a text (capital letters only); 0
  // for any other character and for the empty text.
  static int LetterNaarModule(std::string_view letter);

  // Names of the catalogue, written as the application names them; the empty
  // text where a module has none. Module 7 varies by sub-module (1, 2, or
  // any other) for the table, key, number and contacts names.
  static std::string GeefTabel(int module, int subModule);
  static std::string GeefKeyKolom(int module, int subModule);
  static std::string GeefNummerKolom(int module, int subModule);
  static std::string GeefDmsKolom(int module);
  static std::string GeefSoortKolom(int module);
  static std::string GeefContactenTabel(int module, int subModule);

  // The coupling with the case system. A module whose cases it keeps (2, 3,
  // 7 and 14).
  static bool IsZaakModule(int module);
  // The names as the coupling's statements write them, some in another
  // letter case than above; the empty text for a module whose cases it does
  // not keep. Module 7 is an establishment with sub-module 1 and an
  // environmental permit with any other. The case table into which the case
  // system's codes are written; the contacts link table and its case column
  // from which a case message takes the case's contacts.
  static std::string GeefCodeTabel(int module, int subModule);
  static std::string GeefBerichtContactenTabel(int module, int subModule);
  static std::string GeefBerichtContactenKeyKolom(int module, int subModule);

 private:
  const TVersion* versie_;
};
