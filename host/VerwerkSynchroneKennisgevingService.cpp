/*
 * Passes a request text to a worker made by the worker factory, and lists the one interface for
 * the service pages. Each service object holds its own worker from construction on.
 */
#include "VerwerkSynchroneKennisgevingService.h"

#include <stdexcept>
#include <utility>

const std::vector<TInvokableInterface>& InvRegistry() {
  static const std::vector<TInvokableInterface> registry = {
      {std::string(IVerwerkSynchroneKennisgevingService::Name),
       std::string(IVerwerkSynchroneKennisgevingService::Guid), "", "", ""},
  };
  return registry;
}

// The interface above is registered without a namespace, so it gets
// "urn:IVerwerkSynchroneKennisgevingService".
std::string RegistryNamespace(const TInvokableInterface& intf) {
  return intf.Namespace.empty() ? "urn:" + intf.Name : intf.Namespace;
}

// An empty worker is refused here, so VerwerkBericht can call FWorker unchecked.
TVerwerkSynchroneKennisgevingService::TVerwerkSynchroneKennisgevingService() : FWorker(WorkerFactory()()) {
  if (!FWorker) throw std::runtime_error("the worker factory gave no worker");
}

TVerwerkSynchroneKennisgevingService::~TVerwerkSynchroneKennisgevingService() { FWorker = nullptr; }

void TVerwerkSynchroneKennisgevingService::VerwerkBericht(std::string_view request, std::string_view contentType,
                                                          std::string_view contentEncoding, std::string& answer,
                                                          std::string* answerCharset) {
  // The outputs are assigned only after the worker returns; if it throws, they keep their old
  // values.
  TWorkerAntwoord antwoord = FWorker(request, contentType, contentEncoding);
  answer = std::move(antwoord.Tekst);
  if (answerCharset != nullptr) *answerCharset = std::move(antwoord.Charset);
}
