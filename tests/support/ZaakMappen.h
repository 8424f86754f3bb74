// Test support: a temporary folder in place of the root of the case folders,
// named through the environment for as long as the object lives.
#pragma once

#include <cstdlib>
#include <string>

#include "TempFolder.h"
#include "folders/MappenBeheer.h"

class TZaakMappenWortel {
 public:
  TZaakMappenWortel() { ::setenv(CaseFolderRootVariable, map_.Path().c_str(), 1); }
  ~TZaakMappenWortel() { ::unsetenv(CaseFolderRootVariable); }
  TZaakMappenWortel(const TZaakMappenWortel&) = delete;
  TZaakMappenWortel& operator=(const TZaakMappenWortel&) = delete;

  // The folder, with trailing "/".
  const std::string& Path() const { return map_.Path(); }

 private:
  TempFolder map_;
};
