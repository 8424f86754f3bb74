#include "WorkerEntry.h"

#include <mutex>
#include <utility>

#include "DateTime.h"
#include "Log.h"
#include "StufNamespaces.h"
#include "VoskParser.h"

namespace {

std::mutex factoryLock;
TWorkerFactory factoryInForce;  // guarded by factoryLock

// The fault answer of a module without message processing: the shape of a
// StUF-ZKN Fo02 without fault code and text.
std::string GeenWorkerAntwoord() {
  TVoskParser parser;
  parser.Parser().SetCrLfInAsString(false);
  TXMLItem* root = parser.NewRoot("soapenv:Envelope");
  root->Params().Add(std::string("xmlns:soapenv=") + std::string(StufNamespace::Soap11Envelope));
  root->Params().Add(std::string("xmlns:stuf=") + std::string(StufNamespace::Stuf0301));
  TXMLItem* body = parser.AddItem(root, "soapenv:Body");
  TXMLItem* bericht = parser.AddItem(body, "stuf:Fo02Bericht");
  TXMLItem* stuur = parser.AddItem(bericht, "stuf:stuurgegevens");
  parser.AddValue(stuur, "stuf:berichtcode", "Fo02");
  parser.AddItem(stuur, "stuf:referentienummer");
  parser.AddValue(stuur, "stuf:tijdstipBericht",
                  FormatDateTime(TimeStampFormat::TijdstipBericht, SystemClock().Now()));
  parser.AddItem(stuur, "stuf:crossRefnummer");
  parser.AddItem(stuur, "stuf:faultcode");
  parser.AddItem(stuur, "stuf:faultstring");
  return parser.GetXML();
}

}  // namespace

TWorkerFactory DefaultWorkerFactory() {
  return [] {
    return [](const std::string&) {
      Log().Write(4, "TVerwerkSynchroneKennisgevingService", "Geen worker aanwezig: antwoord Fo02");
      return GeenWorkerAntwoord();
    };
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
