#include "BodyBuffer.h"

#include <sys/mman.h>

bool TBodyBuffer::Allocate(std::size_t size) {
  Reset();
  if (size == 0) return false;
  void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) return false;
  data_ = static_cast<char*>(pages);
  size_ = size;
  return true;
}

bool TBodyBuffer::Grow(std::size_t size) {
  // The pages move, not the bytes: the kernel maps them into the new room.
  void* pages = mremap(data_, size_, size, MREMAP_MAYMOVE);
  if (pages == MAP_FAILED) return false;
  data_ = static_cast<char*>(pages);
  size_ = size;
  return true;
}

void TBodyBuffer::Reset() {
  if (data_ != nullptr) munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}
