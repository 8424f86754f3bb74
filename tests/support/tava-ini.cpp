// Writes "TAVA.INI" for the scripts and the benchmarks the way the tests do.
//
//   tava-ini FOLDER [--comment TEXT] [--server KEY=VALUE]... [--log KEY=VALUE]...
//            [--service SECTION --description TEXT --dll FILE
//             [--cluster STATE_FILE --database NAME]]
//
// --cluster couples the web service to a database of a throwaway cluster
// (the state file of scripts/pg-start.sh), over TCP, the password enciphered.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "TavaIni.h"
#include "TestDatabase.h"

namespace {

int Usage() {
  std::fputs("usage: tava-ini FOLDER [--comment TEXT] [--server KEY=VALUE]... [--log KEY=VALUE]...\n"
             "                [--service SECTION --description TEXT --dll FILE [--cluster STATE_FILE --database NAME]]\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return Usage();
  const std::string folder = argv[1];
  TTavaIni ini;
  std::string sectie;
  TWebService dienst;
  std::string cluster;
  for (int i = 2; i < argc; i += 2) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[i + 1];
    if (option == "--comment") ini.Commentaar = value;
    else if (option == "--server") ini.Server.push_back(value);
    else if (option == "--log") ini.Log.push_back(value);
    else if (option == "--service") sectie = value;
    else if (option == "--description") dienst.Omschrijving = value;
    else if (option == "--dll") dienst.Dll = value;
    else if (option == "--cluster") cluster = value;
    else if (option == "--database") dienst.Database = value;
    else return Usage();
  }
  try {
    if (!cluster.empty()) {
      if (sectie.empty() || dienst.Database.empty()) return Usage();
      setenv("TAVA_PG_STATE", cluster.c_str(), 1);
      const TTestCluster& c = TTestCluster::Get();
      dienst.Driver = "PGS";
      dienst.Host = c.Host;
      dienst.Port = c.Port;
      dienst.User = c.User;
      dienst.Password = c.Password;
    }
    if (!sectie.empty()) ini.Diensten.emplace_back(sectie, dienst);
    ini.Schrijf(folder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tava-ini: %s\n", e.what());
    return 1;
  }
  return 0;
}
