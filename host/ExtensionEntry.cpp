// The module's three entry points and its web application: a pool of web
// modules that serves the requests the web server hands over.
#include <cstring>
#include <exception>
#include <memory>

#include "ExtensionControlBlock.h"
#include "Log.h"
#include "ModulePath.h"
#include "VerwerkSynchroneKennisgevingWorker.h"
#include "WebApplication.h"
#include "WebModule1.h"

namespace {

// An exception that ends a request outside the worker goes to the log at
// level 1 before the HTTP 500 page goes out.
void LogAfgebroken(const std::string& tekst) noexcept {
  try {
    Log().Write(1, "TWebModule", "Verzoek afgebroken met HTTP 500: " + tekst);
  } catch (...) {
    // The page still goes out.
  }
}

TWebModulePool<TWebModule1>& Application() {
  static TWebModulePool<TWebModule1> pool([] { return std::make_unique<TWebModule1>(); });
  return pool;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int GetExtensionVersion(TavaExtensionVersion* version) {
  if (version == nullptr) return 0;
  version->dwExtensionVersion = (TAVA_EXTENSION_VERSION_MAJOR << 16) | TAVA_EXTENSION_VERSION_MINOR;
  const std::string title = ApplicationTitle();
  std::strncpy(version->lpszExtensionDesc, title.c_str(), TAVA_EXTENSION_DESC_LEN - 1);
  version->lpszExtensionDesc[TAVA_EXTENSION_DESC_LEN - 1] = '\0';
  // The log is opened at load, so that one that cannot be is said on the
  // web server's console at its start, not at the first request.
  try {
    TWebModule1::LaadConfiguratie();
  } catch (const std::exception&) {
    // The module instances load it again and meet the same trouble.
  }
  return 1;
}

__attribute__((visibility("default"))) uint32_t HttpExtensionProc(TavaExtensionControlBlock* ecb) {
  if (ecb == nullptr) return HSE_STATUS_ERROR;
  TWebResponse response;
  try {
    const std::unique_ptr<TWebModulePool<TWebModule1>::TLease> module = Application().Acquire();
    if (!module) {
      SetTooManyConnectionsPage(response);
    } else {
      TWebRequest request = RequestFromControlBlock(*ecb);
      (*module)->DispatchRequest(request, response);
    }
  } catch (const EBodyReadError&) {
    // The client is gone: nobody to answer.
    return HSE_STATUS_ERROR;
  } catch (const EVerzoekAfgebroken& e) {
    // The worker logged it.
    response = TWebResponse();
    SetInternalErrorPage(response, e.what());
  } catch (const std::exception& e) {
    LogAfgebroken(e.what());
    response = TWebResponse();
    SetInternalErrorPage(response, e.what());
  } catch (...) {
    LogAfgebroken("unknown exception");
    response = TWebResponse();
    SetInternalErrorPage(response, "unknown exception");
  }
  try {
    return WriteResponse(*ecb, response) ? HSE_STATUS_SUCCESS : HSE_STATUS_ERROR;
  } catch (...) {
    return HSE_STATUS_ERROR;
  }
}

__attribute__((visibility("default"))) int TerminateExtension(uint32_t /*flags*/) { return 1; }
}
