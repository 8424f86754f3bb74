// The process's text log. Every part writes through Log(), giving a level, a
// source name and a text; a line is written when its level is at most the
// configured level. The file is opened, appended and closed for every line,
// so it can be read, moved or deleted while the service runs; a deleted file
// is made again on the next line.
//
// Line formats (each line ends in CR LF):
//   "HH:NN:SS ! <source> - <text>"     a line written through TtlvLog::Write
//                                      (its text as LogRegelTekst gives it)
//   "HH:NN:SS ! Created New Log File"  the first line of a new file
//   "HH:NN:SS ! <title> terminated"    the last line, when the log is released
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "DateTime.h"

// A log file that cannot be created or appended to.
class EInOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What precedes each line's text.
enum TLogFileDisplayOption : unsigned { ldoTime = 1u << 0, ldoSeperator = 1u << 1 };
// loCreateFile: a new file begins with "Created New Log File"; loDestroy: the
// closing line is written when the component is released.
enum TLogFileLogOption : unsigned { loCreateFile = 1u << 0, loDestroy = 1u << 1 };

// Appends time-stamped lines to one file; knows nothing of levels. Not
// thread-safe by itself: TtlvLog serialises its use.
class TLogFile {
 public:
  // title: the application's title for the closing line.
  TLogFile(const TClock& clock, std::string title);
  ~TLogFile();
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;

  std::string LogFileName;
  unsigned RecordOptions = ldoTime | ldoSeperator;
  unsigned LogOptions = loCreateFile | loDestroy;
  char SeperatorChar = '!';

  // Appends one line. A file that does not exist is made first (beginning
  // with "Created New Log File" under loCreateFile). Throws EInOutError when
  // the file cannot be made or appended to.
  void Add(std::string_view text);
  void SetTitle(std::string title) { title_ = std::move(title); }

 private:
  const TClock& clock_;
  std::string title_;
};

class TtlvLog {
 public:
  // clock: the time of each line and the date of the first lines; title: the
  // application's title for the closing line.
  explicit TtlvLog(const TClock& clock = SystemClock(), std::string title = {});
  // Releases the log file, which writes the closing line.
  ~TtlvLog();
  TtlvLog(const TtlvLog&) = delete;
  TtlvLog& operator=(const TtlvLog&) = delete;

  // Sets the threshold and, at the first opening with a level other than 0 in
  // an existing folder, fixes the file and writes its first lines. Level 0
  // switches the log off. A file name whose folder (up to its last "/") does
  // not exist, or a file whose first lines cannot be written, leaves the log
  // off, and standard error says so, naming the file (once for the same
  // trouble); a later opening tries again. Once the file is fixed, later
  // openings change only the threshold.
  void Open(const std::string& fileName, int level);
  // Appends "<source> - <text>" when level is at most the threshold (signed)
  // and a log file exists. A threshold of 0 or less writes nothing. Throws EInOutError when the line cannot be written.
  void Write(int level, std::string_view source, std::string_view text);

  int Level() const { return level_.load(std::memory_order_relaxed); }
  // The file fixed by the first opening; empty before it.
  std::string FileName() const;
  // The title of the closing line; ApplicationTitle() unless set here.
  void SetTitle(std::string title);
  // A name that the host and the workers set; the log does not use it.
  void SetNaam(std::string naam);
  std::string Naam() const;

 private:
  void WriteLocked(int level, std::string_view source, std::string_view text);
  // Says on standard error that the log file cannot be opened, and why.
  void MeldNietGeopend(const std::string& fileName, const std::string& reden);

  const TClock& clock_;
  std::string title_;
  mutable std::mutex Lock;
  std::unique_ptr<TLogFile> LogFile;  // guarded by Lock
  std::string naam_;                  // guarded by Lock
  std::string gemeld_;                // the last console line; guarded by Lock
  std::atomic<int> level_{0};
};

// A text as part of one line of the log: every line break (CR LF, a lone CR
// or LF) and every tab as one blank, every other control byte (below 20 hex,
// and 7F) as "?", so that the log stays one text of whole lines that each
// begin with their time.
std::string LogRegelTekst(std::string_view text);

// The process's one log, made on first use and released when the module is
// unloaded (or the process ends); its title is ApplicationTitle().
TtlvLog& Log();
