#include "WorkerEntry.h"

#include <memory>
#include <mutex>
#include <utility>

#include "VerwerkSynchroneKennisgevingWorker.h"

namespace {

std::mutex factoryLock;
TWorkerFactory factoryInForce;  // guarded by factoryLock

}  // namespace

TWorkerFactory DefaultWorkerFactory() {
  return [] {
    // The worker is made and set up when the service object asks for it, and
    // freed (with its data module and connection) when the entry is dropped.
    auto worker = std::make_shared<TVerwerkSynchroneKennisgevingWorker>();
    worker->Initialiseer("TVerwerkSynchroneKennisgevingWorker");
    return TWorkerEntry(
        [worker](std::string_view requestText, std::string_view contentType, std::string_view contentEncoding) {
          std::string tekst = worker->Execute(requestText, contentType, contentEncoding);
          return TWorkerAntwoord(std::move(tekst), worker->AntwoordCharset());
        });
  };
}

TWorkerFactory WorkerFactory() {
  std::lock_guard lock(factoryLock);
  return factoryInForce ? factoryInForce : DefaultWorkerFactory();
}

void SetWorkerFactory(TWorkerFactory factory) {
  std::lock_guard lock(factoryLock);
  factoryInForce = std::move(factory);
}
