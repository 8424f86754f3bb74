// The memory the server gives to request bodies, bounded across all its
// connections. A body takes its room before its bytes are read and gives it
// back once it is freed; a body that finds too little room waits in line
// until the bodies before it have given back enough. Waits are served in
// the order they began, so a large body is not passed over for ever by
// small ones; only a body that has to grow while its bytes come goes before
// the bodies that have not begun, and gets its added room at once when it is
// free, since the room it holds comes back only when it is whole.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <mutex>

class TBodyMemory {
 public:
  // A wait in line; 0 is no wait.
  using TTicket = std::uint64_t;

  explicit TBodyMemory(std::uint64_t limit) : limit_(limit) {}
  // Drops the waits still in line (Close).
  ~TBodyMemory() { Close(); }
  TBodyMemory(const TBodyMemory&) = delete;
  TBodyMemory& operator=(const TBodyMemory&) = delete;

  std::uint64_t Limit() const { return limit_; }
  std::uint64_t InUse() const;

  // Takes bytes (at most Limit()). When they fit now and nobody waits (or
  // they are a growing body's, which passes the line), they are taken and
  // the answer is 0. Otherwise the wait goes in line (a growing one before
  // the first that is not) and its ticket is the answer;
  // granted is called with that ticket once the bytes have been taken for
  // it, on the thread that gave back the room, outside the lock.
  TTicket Take(std::uint64_t bytes, bool growing, std::function<void(TTicket)> granted);
  // Ends a wait. True when it was still in line (nothing was taken); false
  // when its bytes were taken already: its caller holds them and must give
  // them back.
  bool Withdraw(TTicket ticket);
  // Gives back bytes that were taken.
  void Give(std::uint64_t bytes);
  // Drops every wait without granting it (their callbacks are destroyed, not
  // called); later waits are never granted. For the end of the server.
  void Close();

 private:
  struct TWait {
    TTicket ticket;
    std::uint64_t bytes;
    bool growing;
    std::function<void(TTicket)> granted;
  };
  // Takes the room for the waits that may go now and fit (the growing ones
  // that fit, then those at the front of the line) and moves their callbacks
  // to granted. Under lock_.
  void GrantFitting(std::list<TWait>& granted);
  static void Call(std::list<TWait>& granted);

  const std::uint64_t limit_;
  mutable std::mutex lock_;
  std::uint64_t inUse_ = 0;   // guarded by lock_
  std::list<TWait> line_;     // guarded by lock_
  TTicket lastTicket_ = 0;    // guarded by lock_
  bool closed_ = false;       // guarded by lock_
};
