// The process-wide objects: one log and one configuration per loaded module.
//
// Both live in one object made on first use (safe when threads race to it)
// and released when the module is unloaded or the process ends. The log is
// released first, so its closing line is the last thing it writes; the
// configuration goes after it.
//
// The object is a local static of an ordinary function in this file, so each
// copy of the module loaded under another name has its own; nothing here may
// become a symbol that the dynamic linker would merge across modules.
#include "Configuratie.h"
#include "Log.h"

namespace {

struct TProcessObjects {
  TConfiguratieHouder configuratie;
  TtlvLog log;  // declared last: released first
};

TProcessObjects& ProcessObjects() {
  static TProcessObjects objects;
  return objects;
}

}  // namespace

TtlvLog& Log() { return ProcessObjects().log; }

TConfiguratieHouder& Configuratie() { return ProcessObjects().configuratie; }
