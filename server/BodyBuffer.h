// The bytes of one request body, in pages of their own. A body of unknown
// length grows while its bytes come; its pages move into the larger room
// without a copy, so the body never holds its old and its new room at once
// and the memory of bodies counts what it really holds. Pages are only
// touched as the bytes are written into them.
#pragma once

#include <cstddef>

class TBodyBuffer {
 public:
  TBodyBuffer() = default;
  ~TBodyBuffer() { Reset(); }
  TBodyBuffer(const TBodyBuffer&) = delete;
  TBodyBuffer& operator=(const TBodyBuffer&) = delete;

  // Room for size bytes (more than 0) in place of what was held; false when
  // the system has no memory for it (nothing is held then).
  bool Allocate(std::size_t size);
  // Room for size bytes (more than Size(), after Allocate), keeping the
  // bytes held; false, with the old room and its bytes kept, when the system
  // has no memory.
  bool Grow(std::size_t size);
  // Gives the room back to the system.
  void Reset();

  char* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};
