// Test support: requests through the worker on the demonstration settings.
// TDemoWorkerSuite<X> is a TDemoSuite whose tests each get an executable
// folder with "TAVA.INI" (the log into the test log, the busy markers in a
// folder of the test's own, and the further [Log] lines that the suite
// gives) and pass requests to a worker set up on it; with the sample
// notification as a case of its own, the rows that a request can write, and
// the worker's log lines. Header only: a suite that uses it links
// tava_processing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Configuratie.h"
#include "DateTime.h"
#include "DemoInstellingen.h"
#include "TempFolder.h"
#include "VerwerkSynchroneKennisgevingWorker.h"
#include "WorkerSupport.h"

// The source of the worker's log lines.
inline constexpr std::string_view kWorkerBron = "TVerwerkSynchroneKennisgevingWorker";

// The sample notification as a case of its own, numbered: its identificatie
// and both kenmerken end in the number.
inline std::string EigenZaak(const std::string& voorbeeld, const std::string& nummer) {
  const std::string identificatie = "0599CASESYSZ2024000000000000000000000042";
  std::string tekst = Vervang(voorbeeld, identificatie, identificatie.substr(0, 38) + nummer);
  tekst = Vervang(tekst, ">Z-2024-0042<", ">Z-2024-00" + nummer + "<");
  return Vervang(tekst, ">1234567<", ">12345" + nummer + "<");
}

// The worker's log lines since the mark whose text begins with the text
// given, without their source and without that text.
inline std::vector<std::string> WorkerRegels(std::size_t mark, std::string_view begin = {}) {
  const std::string voorloop = std::string(kWorkerBron) + " - " + std::string(begin);
  std::vector<std::string> regels;
  for (const std::string& regel : TTestLog::Get().Regels(mark, std::string(kWorkerBron))) {
    if (regel.rfind(voorloop, 0) == 0) regels.push_back(regel.substr(voorloop.size()));
  }
  return regels;
}

template <class Derived>
class TDemoWorkerSuite : public TDemoSuite<Derived> {
 protected:
  using TDemoSuite<Derived>::Database;

  // Writes the test's "TAVA.INI" with the [Log] lines given besides the
  // busy-marker folder, and loads it.
  void MaakIni(std::vector<std::string> log = {}) {
    exe_.Module(EigenModuleNaam());
    log.insert(log.begin(), "MapOloZaakBenBezig=" + bezig_.Path());
    exe_.SchrijfIni({EigenModuleNaam()}, &Database(), log);
    houder_ = exe_.Houder();
  }

  // The worker's answer to the request; its set-up must succeed.
  std::string Verwerk(const std::string& verzoek, const std::string& contentType = {}) {
    static const TFixedClock klok(EncodeDateTime(2024, 3, 5, 10, 15, 0));
    TVerwerkSynchroneKennisgevingWorker worker(TWorkerOmgeving{houder_.get(), &klok, {}});
    worker.Initialiseer(std::string(kWorkerBron));
    EXPECT_EQ(worker.Status(), wsGeenFout);
    return worker.Execute(verzoek, contentType);
  }

  // Every row of the tables a request can write, as text.
  static std::string Inhoud() {
    std::string inhoud;
    for (const char* tabel :
         {"tbomgvergunning", "tbmilvergunningen", "tbovvergunningen", "tbklachten", "tbmilinrichtingen",
          "tbcontactadressen", "tbomgvergcontactennn", "tbinbehandelingbij", "tbtermijnbewstappen", "tbchkitwerk",
          "tbvrijevelden", "tbcorrespondentie"}) {
      inhoud += std::string(tabel) + ":\n" +
                Database().Waarden(std::string("select t::text from ") + tabel + " t order by 1").Tekst + "\n";
    }
    return inhoud;
  }

  TExeMap exe_;
  TempFolder bezig_;
  std::unique_ptr<TConfiguratieHouder> houder_;
};
