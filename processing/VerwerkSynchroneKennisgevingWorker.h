// The worker of the service: the request text in, the answer text out. It
// checks the input, recognises the kind of message, routes it to its
// handler and composes the one answer of the request.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

#include "BerichtVerwerkers.h"
#include "WorkerAlgemeen.h"

// An exception that ended a request in the worker, its text (that of the
// exception raised) already in the log at level 1; the host answers it with
// the HTTP 500 page without logging it again.
class EVerzoekAfgebroken : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TVerwerkSynchroneKennisgevingWorker : public TWorkerAlgemeen {
 public:
  explicit TVerwerkSynchroneKennisgevingWorker(TWorkerOmgeving omgeving = {},
                                               TBerichtVerwerkers verwerkers = StandaardBerichtVerwerkers());

  // The base's set-up, then the module's version recorded under
  // "Koppeling ZAAK" (nothing after a failed set-up). An exception is logged
  // at level 1 with its text and passes to the caller as EVerzoekAfgebroken.
  void Initialiseer(const std::string& name) override;
  // The answer to the request, given with the Content-Type it came with
  // (its charset can say how the text is to be read) and its
  // Content-Encoding; never empty. A request that cannot be taken as it was
  // read (a body in a Content-Encoding, a zero byte, a text cut off,
  // unreadable or read otherwise than it was written, markup in a
  // notification that the reader cannot take whole, a notification to be
  // read as UTF-8 that is not) is a fault that stores and sends nothing.
  // Every fault answer leaves its reason in the log at level 4. An exception
  // of the settings lookup, the version read or a handler (a read that the
  // database refused among them) is logged at level 1 with its text and
  // passes to the caller as EVerzoekAfgebroken with that text; the caller's
  // answer is then the HTTP 500 page.
  std::string Execute(std::string_view requestText, std::string_view contentType = {},
                      std::string_view contentEncoding = {});
  // The encoding in which the last answer of Execute is written, as its XML
  // declaration names it: the charset of the answer's Content-Type.
  const std::string& AntwoordCharset() const { return antwoordCharset_; }
  // The general input check of the trimmed request: not empty, a set-up
  // without error, a database version of at least 3.1.0.
  bool TestInvoerberichtAlgemeen(std::string_view text);

 private:
  std::string VerwerkVerzoek(std::string_view requestText, std::string_view contentType,
                             std::string_view contentEncoding);
  // Logs the exception at level 1 and raises it as EVerzoekAfgebroken.
  [[noreturn]] void Afgebroken(const std::exception& fout) const;

  TBerichtVerwerkers verwerkers_;
  std::string antwoordCharset_;
};
