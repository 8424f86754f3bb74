// The transaction of a data module's session, its savepoints and the locks
// that hold to its end.
#include <condition_variable>
#include <exception>
#include <mutex>
#include <set>

#include "dataset/Session.h"

namespace {

// The locks of the vendors without advisory locks: held inside this process.
class TProcesSloten {
 public:
  static TProcesSloten& Get() {
    static TProcesSloten sloten;
    return sloten;
  }
  // Waits without a time limit until the key is free. It does not know who holds the key, so a
  // session that takes the same key twice would wait for itself; VergrendelTotEindeTransactie
  // checks for that first.
  void Neem(const std::string& sleutel) {
    std::unique_lock<std::mutex> lock(mutex_);
    vrij_.wait(lock, [&] { return bezet_.count(sleutel) == 0; });
    bezet_.insert(sleutel);
  }
  void Geef(const std::string& sleutel) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      bezet_.erase(sleutel);
    }
    // Waiters for different keys share one condition variable. Waking only one could pick a waiter
    // for another key and leave the right one asleep.
    vrij_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable vrij_;
  std::set<std::string> bezet_;
};

// FNV-1a: the same key gives the same number in every process.
std::int64_t Hash(const std::string& sleutel) {
  std::uint64_t h = 14695981039346656037ULL;
  // Bytes are read unsigned so that those above 127 are not sign-extended, and the unsigned
  // product simply wraps at 64 bits. Two keys with the same hash would share one lock.
  for (const unsigned char c : sleutel) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return static_cast<std::int64_t>(h);
}

}  // namespace

void TDbSession::StartTransactie() {
  if (inTransactie_) return;
  Connection().BeginTransaction();
  // Set only after the begin succeeded, so a failed start leaves the session outside a
  // transaction.
  inTransactie_ = true;
  savepoints_ = 0;
}

void TDbSession::CommitTransactie() {
  if (!inTransactie_) return;
  // Cleared before the commit, so the session counts as outside the transaction even when the
  // commit raises, and a later rollback does nothing.
  inTransactie_ = false;
  try {
    Connection().Commit();
  } catch (...) {
    GeefProcesSlotenVrij();
    throw;
  }
  // The locks go only after the commit, so the next holder of a key finds the committed rows.
  GeefProcesSlotenVrij();
}

void TDbSession::RollbackTransactie() noexcept {
  if (!inTransactie_) return;
  inTransactie_ = false;
  try {
    Connection().Rollback();
  } catch (...) {
    // The server ends the transaction of a connection that is gone.
  }
  GeefProcesSlotenVrij();
}

std::string TDbSession::InEenTransactie(const std::function<bool()>& werk) {
  StartTransactie();
  bool gelukt = false;
  try {
    gelukt = werk();
  } catch (...) {
    // The rollback cannot raise, so the caller gets the exception of werk itself.
    RollbackTransactie();
    throw;
  }
  if (!gelukt) {
    RollbackTransactie();
    return {};
  }
  try {
    CommitTransactie();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

void TDbSession::GeefProcesSlotenVrij() noexcept {
  for (const std::string& sleutel : procesSloten_) TProcesSloten::Get().Geef(sleutel);
  procesSloten_.clear();
}

void TDbSession::VergrendelTotEindeTransactie(const std::string& sleutel) {
  if (!inTransactie_) return;
  if (IsPostgreSQL(type_)) {
    // The server frees this lock at commit or rollback, so it is not entered in procesSloten_.
    TDbConnection& connection = Connection();
    connection.Run("select pg_advisory_xact_lock(" + connection.ParameterMarker(1) + ")",
                   {TDbValue::FromInteger(Hash(sleutel))});
    return;
  }
  for (const std::string& gehouden : procesSloten_) {
    if (gehouden == sleutel) return;
  }
  TProcesSloten::Get().Neem(sleutel);
  // Entered after Neem has returned, so the list names only locks this session holds.
  procesSloten_.push_back(sleutel);
}

// ---------------------------------------------------------------------------
// Savepoints

TSavepoint::TSavepoint(TDbSession& session) {
  if (!session.inTransactie_ || !session.HasConnection()) return;
  TDbConnection& connection = session.Connection();
  // The counter restarts with each transaction and gives nested savepoints their own names:
  // tava_sp1, tava_sp2.
  naam_ = "tava_sp" + std::to_string(++session.savepoints_);
  connection.Run(connection.Dialect() == TSqlDialect::SqlServer ? "save transaction " + naam_ : "savepoint " + naam_,
                 {});
  // Set last: as long as it is null, Gelukt and the destructor do nothing.
  session_ = &session;
}

void TSavepoint::Gelukt() {
  if (session_ == nullptr) return;
  TDbSession* session = session_;
  // Cleared before the release, so that the destructor does not roll back work that succeeded.
  session_ = nullptr;
  // Only PostgreSQL releases a savepoint; the others keep it to the end.
  TDbConnection& connection = session->Connection();
  if (connection.Dialect() == TSqlDialect::PostgreSQL) connection.Run("release savepoint " + naam_, {});
}

TSavepoint::~TSavepoint() {
  // A transaction that ended in the meantime took its savepoints with it.
  if (session_ == nullptr || !session_->inTransactie_) return;
  try {
    TDbConnection& connection = session_->Connection();
    connection.Run(connection.Dialect() == TSqlDialect::SqlServer ? "rollback transaction " + naam_
                                                                  : "rollback to savepoint " + naam_,
                   {});
  } catch (...) {
    // The transaction is lost with the connection; its end reports that.
  }
}

bool LeesTenzijOntbrekend(TDbSession& session, const std::function<void()>& lees) {
  // Declared outside the try, so a failed read is rolled back on leaving, whether by false or by
  // exception. PostgreSQL refuses further statements in a transaction after an error until that is
  // done.
  TSavepoint savepoint(session);
  try {
    lees();
  } catch (const std::exception& fout) {
    if (IsOntbrekendObject(fout)) return false;
    throw;
  }
  savepoint.Gelukt();
  return true;
}
