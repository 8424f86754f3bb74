/*
 * Implements three byte streams behind one interface. The two in memory share ReadBytes and
 * SeekBytes and keep their own position, while the file stream leaves its position to the C
 * library. In memory a position may lie past the end: reading there returns 0, and a write to the
 * memory stream first fills the gap.
 */
#include "Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// Reading and seeking over bytes held in memory, shared by the memory
// streams.
std::size_t ReadBytes(std::string_view data, std::size_t& position, char* buffer, std::size_t count) {
  // Also keeps the subtraction below from wrapping when the position lies past the end.
  if (position >= data.size()) return 0;
  const std::size_t n = std::min(count, data.size() - position);
  std::memcpy(buffer, data.data() + position, n);
  position += n;
  return n;
}

std::int64_t SeekBytes(std::size_t size, std::size_t& position, std::int64_t offset,
                       TStream::TSeekOrigin origin) {
  std::int64_t base = 0;
  if (origin == TStream::TSeekOrigin::Current) base = static_cast<std::int64_t>(position);
  if (origin == TStream::TSeekOrigin::End) base = static_cast<std::int64_t>(size);
  const std::int64_t target = base + offset;
  // The check comes before the assignment, so a refused seek leaves the position as it was. With
  // size 10, an offset of -4 from End gives 6.
  if (target < 0) throw std::out_of_range("Stream seek before its start");
  position = static_cast<std::size_t>(target);
  return target;
}

}  // namespace

std::size_t TMemoryStream::Read(char* buffer, std::size_t count) {
  return ReadBytes(data_, position_, buffer, count);
}

void TMemoryStream::Write(const char* buffer, std::size_t count) {
  // Bytes between the old end and the position become zeros.
  if (position_ > data_.size()) data_.resize(position_, '\0');
  // Only bytes that exist can be overwritten: with 6 bytes, position 4 and count 5, the overlap is
  // 2 and the data grows to 9.
  const std::size_t overlap = std::min(count, data_.size() - position_);
  data_.replace(position_, overlap, buffer, count);
  position_ += count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  return SeekBytes(data_.size(), position_, offset, origin);
}

std::string TMemoryStream::TakeData() {
  std::string out = std::move(data_);
  // A moved-from string has unspecified content; clearing makes the stream empty and ready for use
  // again.
  Clear();
  return out;
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

std::size_t TViewStream::Read(char* buffer, std::size_t count) {
  return ReadBytes(data_, position_, buffer, count);
}

void TViewStream::Write(const char*, std::size_t) {
  throw std::logic_error("A view stream cannot be written");
}

std::int64_t TViewStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  return SeekBytes(data_.size(), position_, offset, origin);
}

TFileStream::TFileStream(const std::string& fileName, TMode mode) : name_(fileName) {
  // Create empties a file that already exists.
  file_ = std::fopen(fileName.c_str(), mode == TMode::OpenRead ? "rb" : "wb");
  if (file_ == nullptr) {
    throw std::runtime_error("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
  }
}

TFileStream::~TFileStream() {
  if (file_ != nullptr) std::fclose(file_);
}

std::size_t TFileStream::Read(char* buffer, std::size_t count) {
  const std::size_t n = std::fread(buffer, 1, count, file_);
  // A short count alone can simply mean the end of the file, so only the error flag makes it a
  // failure.
  if (n < count && std::ferror(file_)) {
    throw std::runtime_error("Stream read error on \"" + name_ + "\"");
  }
  return n;
}

void TFileStream::Write(const char* buffer, std::size_t count) {
  if (std::fwrite(buffer, 1, count, file_) != count) {
    throw std::runtime_error("Stream write error on \"" + name_ + "\"");
  }
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::Beginning ? SEEK_SET
                     : origin == TSeekOrigin::Current ? SEEK_CUR
                                                      : SEEK_END;
  if (std::fseek(file_, static_cast<long>(offset), whence) != 0) {
    throw std::runtime_error("Stream seek error on \"" + name_ + "\"");
  }
  return std::ftell(file_);
}

std::int64_t TFileStream::Size() {
  // The position is kept and restored, so asking for the size does not disturb reading or writing.
  const long here = std::ftell(file_);
  std::fseek(file_, 0, SEEK_END);
  const long size = std::ftell(file_);
  std::fseek(file_, here, SEEK_SET);
  return size;
}
