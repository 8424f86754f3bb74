// Busy markers: while the system stores an incoming case it keeps an empty
// file "BezigMetZaak.txt" in the configured busy-marker folder, and before it
// starts it waits (at most 5000 ms) until another process's "BezigMetOlo.txt"
// is gone.
//
// Inside one process the storing of incoming cases is serialised: a
// process-wide mutex is held from StartProcesVerwerking to
// StopProcesVerwerking, so the own marker file belongs to one request at a
// time and the first request to finish never removes it under another.
// Between module copies loaded side by side and between server processes
// that share the folder, each storing request holds a shared lock on
// "BezigMetZaak.txt.lock" beside the marker, and the marker is removed only
// by the last of them. The marker files order the system against the other
// process of the application.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct TRequestContext;

inline constexpr std::string_view BezigMetZaakBestand = "BezigMetZaak.txt";
inline constexpr std::string_view BezigMetOloBestand = "BezigMetOlo.txt";

// How long to wait for the other process's marker, and the pause between
// two looks at it.
struct TWachtInstelling {
  std::chrono::milliseconds Maximaal{5000};
  std::chrono::milliseconds Pauze{50};
};

// One use of the busy markers by one request.
class TObjProcesVerwerking {
 public:
  TObjProcesVerwerking() = default;
  TObjProcesVerwerking(const TObjProcesVerwerking&) = delete;
  TObjProcesVerwerking& operator=(const TObjProcesVerwerking&) = delete;

  std::string WachtBestand;  // the other process's marker
  std::string EigenBestand;  // the own marker
  std::string Map;           // the folder as configured, ending in one "/"
  bool EigenBestandGemaakt = false;

 private:
  friend void StartProcesVerwerking(TRequestContext&, const std::string&, const std::string&, const std::string&,
                                    const TWachtInstelling&);
  friend void StopProcesVerwerking(TRequestContext&);
  std::unique_lock<std::mutex> slot_;  // the process-wide serialisation
  int slotBestand_ = -1;               // the shared hold on the own marker
};

// Takes the busy marker for the request: waits for the process's other
// requests that store a case, then (when the folder exists) waits while
// Folder + WaitFile exists, testing every Pauze and at most Maximaal, and
// creates Folder + OwnFile empty. A request that holds a marker already
// releases it first. The holder is kept in the context.
void StartProcesVerwerking(TRequestContext& context, const std::string& waitFile, const std::string& ownFile,
                           const std::string& folder, const TWachtInstelling& wacht = {});
// Deletes the own marker when it was made (errors ignored), releases the
// serialisation and forgets the holder. Does nothing without a holder.
void StopProcesVerwerking(TRequestContext& context);

// Holds the busy marker for a scope: StopProcesVerwerking on every way out.
class TProcesVerwerkingSlot {
 public:
  TProcesVerwerkingSlot(TRequestContext& context, const std::string& waitFile, const std::string& ownFile,
                        const std::string& folder, const TWachtInstelling& wacht = {})
      : context_(context) {
    StartProcesVerwerking(context, waitFile, ownFile, folder, wacht);
  }
  ~TProcesVerwerkingSlot() { StopProcesVerwerking(context_); }
  TProcesVerwerkingSlot(const TProcesVerwerkingSlot&) = delete;
  TProcesVerwerkingSlot& operator=(const TProcesVerwerkingSlot&) = delete;

 private:
  TRequestContext& context_;
};
