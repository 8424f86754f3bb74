// Test support for the composers of outgoing messages: a database of the
// project's schema with sentinel rows (a distinct value in every column, so a
// swapped column shows), a data module on it, a fixed clock, the request
// context, settings changed for one test, and the comparison of a composed
// text with a golden file that names the first element that differs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DataModule.h"
#include "DateTime.h"
#include "Instellingen.h"
#include "RequestContext.h"
#include "TestDatabase.h"
#include "VoskParser.h"
#include "messages/ComposerSeed.h"

namespace composer_test {

// 5 March 2024 14:03:05.007: referentienummer 240305140305, tijdstip
// 20240305140305.
inline TDateTime Nu() { return EncodeDateTime(2024, 3, 5, 14, 3, 5, 7); }

// A database of its own per suite with the sentinel rows, and a data module
// with a fixed clock per test.
template <class Derived>
class TComposerSuite : public TDatabaseSuite<Derived> {
 protected:
  static void SetUpTestSuite() {
    TDatabaseSuite<Derived>::SetUpTestSuite();
    // A suite may bring rows of its own instead: static std::string Seed().
    if constexpr (requires { Derived::Seed(); }) {
      SqlScript(TDatabaseSuite<Derived>::Database(), Derived::Seed());
    } else {
      SqlScript(TDatabaseSuite<Derived>::Database(), kSeed);
    }
  }

  void SetUp() override {
    dataModule_ = std::make_unique<TFrmDataModule>(clock_);
    ASSERT_TRUE(dataModule_->InitDatamodule(TDatabaseSuite<Derived>::Database().WebService()));
    dataModule_->DbVanaf314 = true;
    dataModule_->DbVanaf316 = true;
  }
  void TearDown() override {
    // Undo in reverse order.
    for (auto it = herstel_.rbegin(); it != herstel_.rend(); ++it) SqlScript(TDatabaseSuite<Derived>::Database(), *it);
    herstel_.clear();
  }

  // Sets a column of a setting (an SQL literal) for this test only; the
  // settings table is put back as it was afterwards.
  void Instelling(const std::string& sectie, const std::string& item, const std::string& kolom,
                  const std::string& waarde) {
    auto& db = TDatabaseSuite<Derived>::Database();
    if (herstel_.empty() || herstel_.front().rfind("-- settings", 0) != 0) {
      SqlScript(db, "drop table if exists tbinitialisatie_bewaard; "
                    "create table tbinitialisatie_bewaard as select * from tbinitialisatie");
      herstel_.insert(herstel_.begin(), "-- settings\ndelete from tbinitialisatie; "
                      "insert into tbinitialisatie select * from tbinitialisatie_bewaard");
    }
    ZetInstelling(db, sectie, item, kolom, waarde);
  }
  // Runs a statement now and its undo after the test.
  void Wijzig(const std::string& sql, const std::string& herstel) {
    TDatabaseSuite<Derived>::Database().Sql(sql);
    if (!herstel.empty()) herstel_.push_back(herstel);
  }

  TFrmDataModule& Dm() { return *dataModule_; }
  TRequestContext& Context() { return context_; }
  void ZetModule(int module, int subModule = 0) {
    context_.ToepOp.Module = module;
    context_.ToepOp.SubModule = subModule;
  }

  TFixedClock clock_{Nu()};
  TRequestContext context_{clock_};
  std::unique_ptr<TFrmDataModule> dataModule_;
  std::vector<std::string> herstel_;
};

// The folder of the golden files.
inline std::filesystem::path GoldenMap() { return std::filesystem::path(__FILE__).parent_path() / "golden"; }

inline std::string LeesBestand(const std::filesystem::path& pad) {
  std::ifstream in(pad, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The element path and text of every element and attribute, in document
// order, read with the system's own reader.
inline std::vector<std::string> Paden(const std::string& tekst) {
  TVoskParser parser;
  parser.SetXML(tekst);
  std::vector<std::string> uit;
  struct TStap {
    const TXMLItem* Item;
    std::string Pad;
  };
  std::vector<TStap> stapel{{&parser.Parser().Root(), "/" + parser.Parser().Root().Name()}};
  while (!stapel.empty()) {
    const TStap stap = stapel.back();
    stapel.pop_back();
    uit.push_back(stap.Pad + " = \"" + stap.Item->Text() + "\"");
    for (int i = 0; i < stap.Item->Params().Count(); ++i) uit.push_back(stap.Pad + " @" + stap.Item->Params()[i]);
    for (int i = stap.Item->SubItemCount() - 1; i >= 0; --i) {
      const TXMLItem* kind = stap.Item->SubItems(i);
      stapel.push_back({kind, stap.Pad + "/" + kind->Name() + "[" + std::to_string(i) + "]"});
    }
  }
  return uit;
}

// Compares a composed text with its golden byte for byte; on a difference
// the failure names the first differing element path. UPDATE_GOLDEN=1 writes
// the text beside the golden as NAME.actual for review (never the golden).
inline ::testing::AssertionResult GelijkAanGolden(const std::string& naam, const std::string& tekst) {
  const std::filesystem::path golden = GoldenMap() / naam;
  if (std::getenv("UPDATE_GOLDEN") != nullptr) {
    std::ofstream(golden.string() + ".actual", std::ios::binary) << tekst;
  }
  if (!std::filesystem::exists(golden)) return ::testing::AssertionFailure() << "no golden file " << golden;
  const std::string verwacht = LeesBestand(golden);
  if (verwacht == tekst) return ::testing::AssertionSuccess();
  ::testing::AssertionResult fout = ::testing::AssertionFailure();
  fout << naam << " differs from its golden";
  const std::vector<std::string> a = Paden(verwacht);
  const std::vector<std::string> b = Paden(tekst);
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i < a.size() || i < b.size()) {
    fout << "\n  first difference:\n    expected " << (i < a.size() ? a[i] : "(nothing)") << "\n    got      "
         << (i < b.size() ? b[i] : "(nothing)");
  } else {
    std::size_t j = 0;
    while (j < verwacht.size() && j < tekst.size() && verwacht[j] == tekst[j]) ++j;
    fout << "\n  same tree, bytes differ at offset " << j << ": expected \""
         << verwacht.substr(j > 20 ? j - 20 : 0, 60) << "\"\n  got \"" << tekst.substr(j > 20 ? j - 20 : 0, 60)
         << "\"";
  }
  return fout;
}

}  // namespace composer_test
