// Byte streams: the source and sink of the XML reader and writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class TStream {
 public:
  enum class TSeekOrigin { Beginning, Current, End };

  virtual ~TStream() = default;
  // Reads up to Count bytes; returns how many were read (0 at the end).
  virtual std::size_t Read(char* buffer, std::size_t count) = 0;
  virtual void Write(const char* buffer, std::size_t count) = 0;
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
  virtual std::int64_t Size() = 0;

  std::int64_t Position() { return Seek(0, TSeekOrigin::Current); }
  void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::Beginning); }
  void WriteString(std::string_view s) { Write(s.data(), s.size()); }
};

// A stream over bytes held in memory.
class TMemoryStream final : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string data) : data_(std::move(data)) {}

  std::size_t Read(char* buffer, std::size_t count) override;
  void Write(const char* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }

  const std::string& DataString() const { return data_; }
  std::string TakeData();
  void Clear();

 private:
  std::string data_;
  std::size_t position_ = 0;
};

// A read-only stream over bytes held elsewhere, which must outlive it.
class TViewStream final : public TStream {
 public:
  explicit TViewStream(std::string_view data) : data_(data) {}

  std::size_t Read(char* buffer, std::size_t count) override;
  void Write(const char* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }

 private:
  std::string_view data_;
  std::size_t position_ = 0;
};

// A stream over a file. Throws std::runtime_error when the file cannot be
// opened, read or written.
class TFileStream final : public TStream {
 public:
  enum class TMode { OpenRead, Create };
  TFileStream(const std::string& fileName, TMode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::size_t Read(char* buffer, std::size_t count) override;
  void Write(const char* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override;

 private:
  std::FILE* file_ = nullptr;
  std::string name_;
};
