// The service the module offers: its interface, which declares no
// operations, the invocation registry that lists it for the service pages,
// and the service class that hands a request text to a worker.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "WorkerEntry.h"

// An interface known to the invocation registry.
struct TInvokableInterface {
  std::string Name;
  std::string Guid;
  std::string Namespace;  // empty: the registry's default applies
  std::string Encoding;
  std::string Documentation;
};

// The interfaces registered at load, in registration order.
const std::vector<TInvokableInterface>& InvRegistry();
// The namespace the registry gives an interface registered without one.
std::string RegistryNamespace(const TInvokableInterface& intf);

class TInvokableClass {
 public:
  virtual ~TInvokableClass() = default;
};

class IVerwerkSynchroneKennisgevingService {
 public:
  static constexpr std::string_view Name = "IVerwerkSynchroneKennisgevingService";
  static constexpr std::string_view Guid = "{8662A9D2-C530-4503-B544-E9245DC7C067}";
  virtual ~IVerwerkSynchroneKennisgevingService() = default;
};

class TVerwerkSynchroneKennisgevingService : public TInvokableClass, public IVerwerkSynchroneKennisgevingService {
 public:
  // Creates the worker and sets it up.
  TVerwerkSynchroneKennisgevingService();
  // Frees the worker.
  ~TVerwerkSynchroneKennisgevingService() override;
  TVerwerkSynchroneKennisgevingService(const TVerwerkSynchroneKennisgevingService&) = delete;
  TVerwerkSynchroneKennisgevingService& operator=(const TVerwerkSynchroneKennisgevingService&) = delete;

  // The worker's answer to the request text, which came with contentType
  // and contentEncoding, and the encoding the answer is written in (empty
  // when the worker does not say).
  void VerwerkBericht(std::string_view request, std::string_view contentType, std::string_view contentEncoding,
                      std::string& answer, std::string* answerCharset = nullptr);

 private:
  TWorkerEntry FWorker;
};
