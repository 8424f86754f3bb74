// Test support for the internal messages of the application: a suite that
// runs them through the worker against a composer database (the message
// texts and replies are those of messages/LumoBerichten.h).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ComposerFixture.h"
#include "VerwerkSynchroneKennisgevingWorker.h"
#include "WorkerSupport.h"
#include "messages/LumoBerichten.h"

namespace lumo_test {

// Internal messages through the worker, with a folder for message files.
template <class Derived>
class TLumoSuite : public composer_test::TComposerSuite<Derived> {
 protected:
  using Basis = composer_test::TComposerSuite<Derived>;

  void SetUp() override {
    Basis::SetUp();
    berichten_ = exe_.Path() + "Berichten/";
    std::filesystem::create_directories(berichten_);
    exe_.Module(EigenModuleNaam());
    exe_.SchrijfIni({EigenModuleNaam()}, &Basis::Database(), {"MapSaveBericht=" + berichten_});
    houder_ = exe_.Houder();
  }

  std::string Verwerk(const std::string& verzoek) {
    auto worker = std::make_unique<TVerwerkSynchroneKennisgevingWorker>(
        TWorkerOmgeving{houder_.get(), &this->clock_, {}}, StandaardBerichtVerwerkers());
    worker->Initialiseer("TVerwerkSynchroneKennisgevingWorker");
    EXPECT_EQ(worker->Status(), wsGeenFout);
    return worker->Execute(verzoek);
  }

  // The message files written, without their time stamps.
  std::vector<std::string> Bestanden() const {
    std::vector<std::string> namen;
    for (const auto& e : std::filesystem::directory_iterator(berichten_)) {
      const std::string naam = e.path().filename().string();
      if (naam != "antwoordbericht.xml") namen.push_back(naam.substr(18));
    }
    std::sort(namen.begin(), namen.end());
    return namen;
  }

  TExeMap exe_;
  std::string berichten_;
  std::unique_ptr<TConfiguratieHouder> houder_;
};

}  // namespace lumo_test
