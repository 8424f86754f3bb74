// The per-thread pool the items of every document come from.
#include <vector>

#include "ZvXMLParser.h"

namespace {

// Freed items kept for reuse by the same thread; beyond the cap they go back
// to the heap, so a thread never holds more than a mebibyte of them (a
// server has dozens of request threads).
class TItemPool {
 public:
  ~TItemPool() {
    for (void* p : free_) ::operator delete(p);
  }
  void* Take() {
    if (free_.empty()) return ::operator new(sizeof(TXMLItem));
    void* p = free_.back();
    free_.pop_back();
    return p;
  }
  void Give(void* p) noexcept {
    if (free_.size() < kCap) {
      try {
        free_.push_back(p);
        return;
      } catch (...) {
      }
    }
    ::operator delete(p);
  }

 private:
  static constexpr std::size_t kCap = (std::size_t{1} << 20) / sizeof(TXMLItem);
  std::vector<void*> free_;
};

TItemPool& ItemPool() {
  thread_local TItemPool pool;
  return pool;
}

}  // namespace

void* TXMLItem::operator new(std::size_t size) {
  if (size != sizeof(TXMLItem)) return ::operator new(size);
  return ItemPool().Take();
}

void TXMLItem::operator delete(void* p, std::size_t size) noexcept {
  if (p == nullptr) return;
  if (size != sizeof(TXMLItem)) {
    ::operator delete(p);
    return;
  }
  ItemPool().Give(p);
}
