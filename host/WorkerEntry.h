// The one point where the web-service host reaches message processing.
//
// For every request with a body the service object asks the factory in
// force for a worker entry, passes the whole body text to it once and drops
// it. The factory creates one TVerwerkSynchroneKennisgevingWorker and sets it
// up (Initialiseer with "TVerwerkSynchroneKennisgevingWorker"); the entry it
// gives owns that worker and calls its Execute, so dropping the entry frees
// the worker with its data module and connection.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

// A worker's answer: its text and the encoding in which it is written (the
// one its XML declaration names); empty when the worker does not say.
struct TWorkerAntwoord {
  TWorkerAntwoord(std::string tekst = {}, std::string charset = {})
      : Tekst(std::move(tekst)), Charset(std::move(charset)) {}
  std::string Tekst;
  std::string Charset;
};

// A set-up worker's entry operation: the request text, its Content-Type and
// its Content-Encoding in, the answer out.
using TWorkerEntry = std::function<TWorkerAntwoord(std::string_view requestText, std::string_view contentType,
                                                   std::string_view contentEncoding)>;
// Creates and sets up one worker and gives its entry.
using TWorkerFactory = std::function<TWorkerEntry()>;

// The factory the module starts with.
TWorkerFactory DefaultWorkerFactory();
// The factory in force: the one last set, else DefaultWorkerFactory().
TWorkerFactory WorkerFactory();
// Puts a factory in force for the requests that start after it; an empty one
// brings back the default.
void SetWorkerFactory(TWorkerFactory factory);
