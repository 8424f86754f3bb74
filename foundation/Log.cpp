#include "Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "ModulePath.h"

namespace {

constexpr std::string_view LineEnd = "\r\n";
// The log can hold whole messages with personal data.
constexpr mode_t LogFileMode = 0640;

[[noreturn]] void RaiseInOutError(const std::string& what, const std::string& fileName, int error) {
  throw EInOutError(what + " " + fileName + ": " + std::strerror(error));
}

}  // namespace

std::string LogRegelTekst(std::string_view text) {
  std::string regel;
  regel.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      regel += ' ';
      ++i;
    } else if (c == '\r' || c == '\n' || c == '\t') {
      regel += ' ';
    } else {
      regel += byte < 0x20 || byte == 0x7F ? '?' : c;
    }
  }
  return regel;
}

TLogFile::TLogFile(const TClock& clock, std::string title) : clock_(clock), title_(std::move(title)) {}

TLogFile::~TLogFile() {
  if ((LogOptions & loDestroy) == 0) return;
  try {
    Add(title_ + " terminated");
  } catch (const std::exception&) {
    // Nobody is left to tell at release.
  }
}

void TLogFile::Add(std::string_view text) {
  if (access(LogFileName.c_str(), F_OK) != 0) {
    const int fd = open(LogFileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, LogFileMode);
    if (fd >= 0) {
      close(fd);
      if ((LogOptions & loCreateFile) != 0) Add("Created New Log File");
    }
    // When the file could not be made, the append below fails and says why.
  }

  std::string line;
  if ((RecordOptions & ldoTime) != 0) {
    line += FormatDateTime(TimeStampFormat::Tijd, clock_.Now());
    line += ' ';
  }
  if ((RecordOptions & ldoSeperator) != 0) {
    line += SeperatorChar;
    line += ' ';
  }
  line += LogRegelTekst(text);
  line += LineEnd;

  const int fd = open(LogFileName.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) RaiseInOutError("cannot open log file", LogFileName, errno);
  // One write per line, so that a line is never split by another writer.
  if (!WriteAll(fd, line)) {
    const int error = errno;
    close(fd);
    RaiseInOutError("cannot write log file", LogFileName, error);
  }
  if (close(fd) != 0) RaiseInOutError("cannot close log file", LogFileName, errno);
}

TtlvLog::TtlvLog(const TClock& clock, std::string title)
    : clock_(clock), title_(title.empty() ? ApplicationTitle() : std::move(title)) {}

TtlvLog::~TtlvLog() {
  std::lock_guard lock(Lock);
  LogFile.reset();
}

void TtlvLog::Open(const std::string& fileName, int level) {
  level_.store(level, std::memory_order_relaxed);
  if (level == 0) return;
  // The first opening makes the file and writes its first lines in one step,
  // so no other line comes before them and no second file object is made.
  std::lock_guard lock(Lock);
  if (!DirectoryExists(ExtractFilePath(fileName))) {
    level_.store(0, std::memory_order_relaxed);
    MeldNietGeopend(fileName, fileName.empty() ? "no file is set" : "its folder does not exist");
    return;
  }
  if (LogFile) return;
  LogFile = std::make_unique<TLogFile>(clock_, title_);
  LogFile->LogFileName = fileName;
  try {
    WriteLocked(1, "TtlvLog", "DEBUGGER ON " + FormatDateTime(TimeStampFormat::DatumTekst, clock_.Today()));
    WriteLocked(1, "TtlvLog", "");
  } catch (const EInOutError& e) {
    // The service goes on without a log; a later opening tries again.
    LogFile->LogOptions &= ~loDestroy;
    LogFile.reset();
    level_.store(0, std::memory_order_relaxed);
    MeldNietGeopend(fileName, e.what());
    return;
  }
  gemeld_.clear();
}

void TtlvLog::MeldNietGeopend(const std::string& fileName, const std::string& reden) {
  // Every module instance opens the log: the same trouble is said once.
  std::string regel = title_ + ": the log file \"" + fileName + "\" cannot be opened for writing (" + reden +
                      "); nothing is logged until it can\n";
  if (regel == gemeld_) return;
  gemeld_ = regel;
  std::fputs(regel.c_str(), stderr);
  std::fflush(stderr);
}

void TtlvLog::Write(int level, std::string_view source, std::string_view text) {
  // A line above the threshold needs no lock: most lines of a quiet log.
  const int threshold = level_.load(std::memory_order_relaxed);
  if (threshold <= 0 || level > threshold) return;
  std::lock_guard lock(Lock);
  WriteLocked(level, source, text);
}

void TtlvLog::WriteLocked(int level, std::string_view source, std::string_view text) {
  const int threshold = level_.load(std::memory_order_relaxed);
  if (threshold <= 0 || level > threshold || !LogFile) return;
  std::string line;
  line.reserve(source.size() + 3 + text.size());
  line += source;
  line += " - ";
  line += text;
  LogFile->Add(line);
}

std::string TtlvLog::FileName() const {
  std::lock_guard lock(Lock);
  return LogFile ? LogFile->LogFileName : std::string();
}

void TtlvLog::SetTitle(std::string title) {
  std::lock_guard lock(Lock);
  title_ = std::move(title);
  if (LogFile) LogFile->SetTitle(title_);
}

void TtlvLog::SetNaam(std::string naam) {
  std::lock_guard lock(Lock);
  naam_ = std::move(naam);
}

std::string TtlvLog::Naam() const {
  std::lock_guard lock(Lock);
  return naam_;
}
