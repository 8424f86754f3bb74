#include "ModuleVersie.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

#include "TavaVersie.h"

namespace {

// The embedded version; kept in the file even though nothing reads it here.
[[gnu::used]] const char kVersieMarker[] = "TAVA-VERSION:" TAVA_VERSIE;

constexpr std::string_view kMarker = "TAVA-VERSION:";

bool IsVersieTeken(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '-' ||
         c == '+' || c == '_';
}

// The first marker followed by at least one version character and a NUL.
std::string ZoekVersie(std::string_view data) {
  std::size_t from = 0;
  while (true) {
    const std::size_t at = data.find(kMarker, from);
    if (at == std::string_view::npos) return {};
    std::size_t end = at + kMarker.size();
    while (end < data.size() && IsVersieTeken(data[end])) ++end;
    if (end > at + kMarker.size() && end < data.size() && data[end] == '\0') {
      return std::string(data.substr(at + kMarker.size(), end - at - kMarker.size()));
    }
    from = at + 1;
  }
}

struct TBekendeVersie {
  dev_t Device;
  ino_t Inode;
  off_t Size;
  timespec Gewijzigd;
  std::string Versie;
};

std::mutex cacheLock;
std::map<std::string, TBekendeVersie>& Cache() {
  static std::map<std::string, TBekendeVersie> cache;
  return cache;
}

bool Zelfde(const TBekendeVersie& a, const struct stat& st) {
  return a.Device == st.st_dev && a.Inode == st.st_ino && a.Size == st.st_size &&
         a.Gewijzigd.tv_sec == st.st_mtim.tv_sec && a.Gewijzigd.tv_nsec == st.st_mtim.tv_nsec;
}

}  // namespace

std::string ModuleVersie() { return TAVA_VERSIE; }

std::string BestandsVersie(const std::string& fileName) {
  if (fileName.empty()) return {};
  const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
    close(fd);
    return {};
  }
  {
    std::lock_guard lock(cacheLock);
    const auto bekend = Cache().find(fileName);
    if (bekend != Cache().end() && Zelfde(bekend->second, st)) {
      close(fd);
      return bekend->second.Versie;
    }
  }
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (data == MAP_FAILED) return {};
  std::string versie = ZoekVersie(std::string_view(static_cast<const char*>(data), size));
  munmap(data, size);

  std::lock_guard lock(cacheLock);
  Cache()[fileName] = TBekendeVersie{st.st_dev, st.st_ino, st.st_size, st.st_mtim, versie};
  return versie;
}
