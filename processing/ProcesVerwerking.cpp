#include "ProcesVerwerking.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <thread>

#include "BerichtBestanden.h"
#include "Log.h"
#include "ModulePath.h"
#include "RequestContext.h"

namespace {

// The busy-marker registry of the process: one request at a time stores an
// incoming case.
std::mutex& ProcesVerwerkingMutex() {
  static std::mutex mutex;
  return mutex;
}

void LogWachtenAfgebroken(const TObjProcesVerwerking& holder, std::chrono::milliseconds maximaal) {
  try {
    Log().Write(4, BerichtRoutinesBron,
                holder.WachtBestand + " na " + std::to_string(maximaal.count()) + " ms nog aanwezig; verwerking gaat door");
  } catch (const std::exception&) {
    // The wait is over either way.
  }
}

// A marker that cannot be kept: said at level 1, and processing goes on.
void LogZonderBezigBestand(const std::string& tekst) {
  try {
    Log().Write(1, BerichtRoutinesBron, tekst + "; verwerking gaat door zonder bezig-bestand");
  } catch (const std::exception&) {
    // Processing goes on either way.
  }
}

// The hold on the own marker that every storing request takes, in this and
// in every other module copy or server process that shares the folder: a
// shared lock on a lock file beside the marker. The marker goes only with
// the last hold, which alone can turn its lock into an exclusive one.
std::string SlotBestand(const TObjProcesVerwerking& holder) { return holder.Map + holder.EigenBestand + ".lock"; }

}  // namespace

void StartProcesVerwerking(TRequestContext& context, const std::string& waitFile, const std::string& ownFile,
                           const std::string& folder, const TWachtInstelling& wacht) {
  if (context.ProcesVerwerking != nullptr) StopProcesVerwerking(context);

  auto holder = std::make_shared<TObjProcesVerwerking>();
  holder->slot_ = std::unique_lock<std::mutex>(ProcesVerwerkingMutex());
  holder->WachtBestand = waitFile;
  holder->EigenBestand = ownFile;
  holder->Map = FolderWithOneSlash(folder);
  context.ProcesVerwerking = holder;

  if (holder->Map.empty()) return;
  if (!DirectoryExists(holder->Map)) {
    LogZonderBezigBestand("Map voor bezig-bestanden bestaat niet: " + holder->Map);
    return;
  }

  const std::string wachtPad = holder->Map + waitFile;
  const auto begin = std::chrono::steady_clock::now();
  while (FileExists(wachtPad)) {
    if (std::chrono::steady_clock::now() - begin > wacht.Maximaal) {
      LogWachtenAfgebroken(*holder, wacht.Maximaal);
      break;
    }
    std::this_thread::sleep_for(wacht.Pauze);
  }

  holder->slotBestand_ = open(SlotBestand(*holder).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0640);
  if (holder->slotBestand_ >= 0) {
    while (flock(holder->slotBestand_, LOCK_SH) != 0 && errno == EINTR) {
    }
  }
  const int fd = open((holder->Map + ownFile).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
  if (fd >= 0) {
    close(fd);
    holder->EigenBestandGemaakt = true;
  } else {
    const int fout = errno;
    LogZonderBezigBestand("Bezig-bestand niet gemaakt: " + holder->Map + ownFile + ": " + std::strerror(fout));
  }
}

void StopProcesVerwerking(TRequestContext& context) {
  const std::shared_ptr<TObjProcesVerwerking> holder = std::move(context.ProcesVerwerking);
  context.ProcesVerwerking.reset();
  if (holder == nullptr) return;
  if (holder->slotBestand_ >= 0) {
    // Another holder (another module copy or server process) still stores
    // while it keeps its shared lock: the marker stays for it.
    if (flock(holder->slotBestand_, LOCK_EX | LOCK_NB) != 0) holder->EigenBestandGemaakt = false;
  }
  if (holder->EigenBestandGemaakt) unlink((holder->Map + holder->EigenBestand).c_str());
  holder->EigenBestandGemaakt = false;
  if (holder->slotBestand_ >= 0) {
    close(holder->slotBestand_);  // releases the lock
    holder->slotBestand_ = -1;
  }
  if (holder->slot_.owns_lock()) holder->slot_.unlock();
}
