// Test support: the throwaway PostgreSQL cluster that the test fixture
// started, and a fresh database per test suite made from its loaded template.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "Configuratie.h"
#include "ConnectionAlgemeen.h"
#include "DataModule.h"
#include "DataSet.h"
#include "DbConnection.h"
#include "LoopbackListener.h"
#include "Rijen.h"

struct TTestCluster {
  std::string SocketDir;
  std::string Host;
  int Port = 0;
  std::string User;
  std::string Password;
  std::string Template;

  // Read from the state file of the cluster start; raises std::runtime_error
  // when no cluster runs.
  static const TTestCluster& Get();
};

class TTestDatabase {
 public:
  // Creates a new database from the template, named after the label.
  explicit TTestDatabase(std::string_view label);
  ~TTestDatabase();
  TTestDatabase(const TTestDatabase&) = delete;
  TTestDatabase& operator=(const TTestDatabase&) = delete;

  const std::string& Name() const { return name_; }
  // Connection parameters over the cluster's socket (tcp: over 127.0.0.1).
  TConnectParams Params(bool tcp = false) const;
  // The plain values of a web service for this database (PostgreSQL, TCP).
  TConnectieGegevens Gegevens() const;
  // A configured web service for this database (PostgreSQL, TCP), with the
  // user name written plain.
  TWebService WebService() const;
  // A new open libpq connection to this database.
  std::unique_ptr<TDbConnection> Connect() const;
  // Parameters for the ODBC client through PostgreSQL's ODBC driver,
  // registered in a private odbcinst.ini (ODBCSYSINI points at it).
  TConnectParams OdbcParams() const;
  // A new open connection of either client.
  std::unique_ptr<TDbConnection> Connect(bool odbc) const;
  // Runs statements on a connection of its own; raises on failure.
  TDbResult Sql(const std::string& sql) const;
  // The rows of a statement as one text: every value followed by "|", NULL
  // written "<null>", every row followed by the row end; with the names of
  // the columns (compare it with GelijkeRijen).
  TRijen Waarden(const std::string& sql, const std::string& rijEinde = "") const;
  // Runs an insert of one row and gives the key the database assigned it.
  int Sleutel(const std::string& insert) const;

 private:
  std::string name_;
  std::unique_ptr<TDbConnection> admin_;
};

// Collects log lines of the database layer.
struct TLogLines {
  struct TLine {
    int Level;
    std::string Source;
    std::string Text;
  };
  std::vector<TLine> Lines;
  TLogSink Sink() {
    return [this](int level, const std::string& source, const std::string& text) {
      Lines.push_back({level, source, text});
    };
  }
  bool Has(int level, std::string_view source, std::string_view text) const {
    return Find(level, source, text, true) != nullptr;
  }
  // The first line of the level and source whose text is text or, unless
  // whole, begins with it; null when there is none.
  const TLine* Find(int level, std::string_view source, std::string_view text, bool whole = false) const {
    for (const TLine& line : Lines) {
      if (line.Level == level && line.Source == source &&
          (whole ? line.Text == text : line.Text.starts_with(text))) {
        return &line;
      }
    }
    return nullptr;
  }
};

// A test suite with a fresh database of its own, made before its first test
// and dropped after its last: class XTest : public TDatabaseSuite<XTest> {}.
template <class Derived, class Base = ::testing::Test>
class TDatabaseSuite : public Base {
 protected:
  static void SetUpTestSuite() {
    database_ = std::make_unique<TTestDatabase>(::testing::UnitTest::GetInstance()->current_test_suite()->name());
  }
  static void TearDownTestSuite() { database_.reset(); }
  static TTestDatabase& Database() { return *database_; }

 private:
  inline static std::unique_ptr<TTestDatabase> database_;
};

// A data module connected to the database, its log lines dropped.
std::unique_ptr<TFrmDataModule> VerbondenDataModule(const TTestDatabase& database);
