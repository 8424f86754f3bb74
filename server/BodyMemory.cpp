#include "BodyMemory.h"

#include <algorithm>
#include <iterator>
#include <utility>

std::uint64_t TBodyMemory::InUse() const {
  std::lock_guard lock(lock_);
  return inUse_;
}

TBodyMemory::TTicket TBodyMemory::Take(std::uint64_t bytes, bool growing, std::function<void(TTicket)> granted) {
  std::lock_guard lock(lock_);
  // A growing body passes the line when its room is free: it already holds
  // room that comes back only when it is whole.
  if (!closed_ && bytes <= limit_ - inUse_ && (line_.empty() || growing)) {
    inUse_ += bytes;
    return 0;
  }
  const TTicket ticket = ++lastTicket_;
  if (closed_) return ticket;
  auto place = line_.end();
  if (growing) {
    place = std::find_if(line_.begin(), line_.end(), [](const TWait& wait) { return !wait.growing; });
  }
  line_.insert(place, {ticket, bytes, growing, std::move(granted)});
  return ticket;
}

bool TBodyMemory::Withdraw(TTicket ticket) {
  std::list<TWait> withdrawn, granted;
  {
    std::lock_guard lock(lock_);
    if (closed_) return true;
    for (auto wait = line_.begin(); wait != line_.end(); ++wait) {
      if (wait->ticket != ticket) continue;
      // Destroyed outside the lock, like every callback.
      withdrawn.splice(withdrawn.end(), line_, wait);
      // The waits behind it may fit now.
      GrantFitting(granted);
      break;
    }
  }
  Call(granted);
  return !withdrawn.empty();
}

void TBodyMemory::Give(std::uint64_t bytes) {
  if (bytes == 0) return;
  std::list<TWait> granted;
  {
    std::lock_guard lock(lock_);
    inUse_ -= bytes <= inUse_ ? bytes : inUse_;
    GrantFitting(granted);
  }
  Call(granted);
}

void TBodyMemory::Close() {
  std::list<TWait> dropped;
  {
    std::lock_guard lock(lock_);
    closed_ = true;
    dropped.swap(line_);
  }
  // Destroyed here, outside the lock: a callback may own what withdraws.
}

void TBodyMemory::GrantFitting(std::list<TWait>& granted) {
  // Every growing wait that fits, wherever it stands among the growing ones;
  // a body that has not begun only once no growing one waits, and then in
  // the order they came.
  auto wait = line_.begin();
  while (wait != line_.end() && wait->growing) {
    const auto next = std::next(wait);
    if (wait->bytes <= limit_ - inUse_) {
      inUse_ += wait->bytes;
      granted.splice(granted.end(), line_, wait);
    }
    wait = next;
  }
  while (!line_.empty() && !line_.front().growing && line_.front().bytes <= limit_ - inUse_) {
    inUse_ += line_.front().bytes;
    granted.splice(granted.end(), line_, line_.begin());
  }
}

void TBodyMemory::Call(std::list<TWait>& granted) {
  for (TWait& wait : granted) {
    if (wait.granted) wait.granted(wait.ticket);
  }
}
