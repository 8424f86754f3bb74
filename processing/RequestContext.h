// The values of the message being processed. One context belongs to one
// request: the worker makes it when the request starts and hands it down;
// nothing in it is shared with a concurrent request, and none of it lives in
// a global or in per-thread storage.
#pragma once

#include <memory>

#include "DateTime.h"
#include "ToepOp.h"
#include "Version.h"

// The busy-marker holder of a request that stores an incoming case.
class TObjProcesVerwerking;

struct TRequestContext {
  explicit TRequestContext(const TClock& clock = SystemClock()) : ToepOp(&Versie), Clock(&clock) {}
  // The module map refers to this context's version: a context stays where
  // it was made.
  TRequestContext(const TRequestContext&) = delete;
  TRequestContext& operator=(const TRequestContext&) = delete;

  // The database version, read by the request's input check; none before.
  TVersion Versie;
  // The current module and sub-module (0 and 0 at the start).
  TToepOp ToepOp;
  // Whether the request's message files are saved; off at the start.
  bool BewaarBerichten = false;
  // The busy marker the request holds while it stores an incoming case.
  std::shared_ptr<TObjProcesVerwerking> ProcesVerwerking;
  // The clock of the request's time stamps and dates.
  const TClock* Clock;
};
