// tavaserver: the web server that loads the web-service modules of its
// folder and serves them over HTTP until SIGINT or SIGTERM.
#include <malloc.h>
#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include "HttpServer.h"
#include "ModulePath.h"
#include "ServerSettings.h"
#include "WebServiceModules.h"

int main(int argc, char** argv) {
  TServerSettings settings = LoadServerSettings(ExecutableFolder());
  bool help = false;
  if (const auto error = ApplyArguments(std::vector<std::string>(argv + 1, argv + argc), settings, help)) {
    std::cerr << "tavaserver: " << *error << "\n" << UsageText();
    return 2;
  }
  if (help) {
    std::cout << UsageText();
    return 0;
  }
  if (settings.Port < 0 || settings.Port > 65535) {
    std::cerr << "tavaserver: [TavaServer] Port " << settings.Port << " is not a port\n";
    return 2;
  }
  if (settings.IniFile.empty()) {
    std::cerr << "tavaserver: no TAVA.INI in " << ExecutableFolder() << ", using defaults\n";
  }

  // Buffers of 128 KiB and more (bodies, message texts, parse buffers) are
  // mapped apart and go back to the system when freed. Without a fixed
  // threshold the allocator raises it to the largest buffer freed so far,
  // after which every request thread keeps the peak of its largest request.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);

  // The signals are taken by this thread only; every thread started from
  // here on inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // Declared before the server: unloaded only after its threads have stopped.
  TWebServiceModules modules;
  std::vector<std::string> errors;
  modules.LoadFolder(settings.WebServicesMap, errors);
  for (const std::string& error : errors) std::cerr << "tavaserver: " << error << "\n";
  if (modules.All().empty()) std::cerr << "tavaserver: no web-service module in " << settings.WebServicesMap << "\n";

  try {
    THttpServer server(settings, modules);
    server.Start();
    for (const auto& module : modules.All()) {
      std::cout << "tavaserver: module " << module->Name() << " at /" << module->Name() << "/ ("
                << module->Path() << ")\n";
    }
    std::cout << "tavaserver: listening on http://" << settings.ListenAddress << ":" << server.Port() << "/"
              << std::endl;

    int signal = 0;
    sigwait(&stopSignals, &signal);
    std::cout << "tavaserver: stopping" << std::endl;
    server.Stop();
  } catch (const std::exception& e) {
    std::cerr << "tavaserver: " << e.what() << "\n";
    return 1;
  }
  modules.Clear();
  std::cout << "tavaserver: stopped" << std::endl;
  return 0;
}
