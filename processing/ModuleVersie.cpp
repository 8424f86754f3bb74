#include "ModuleVersie.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

#include "TavaVersie.h"

namespace {

// The embedded version, in a section of its own, so that no other text of the
// file (a test's data, a message) can be taken for it; kept in the file even
// though nothing reads it here.
[[gnu::used, gnu::section(".tava_version")]] const char kVersie[] = TAVA_VERSIE;

constexpr std::string_view kSectie = ".tava_version";

bool IsVersieTeken(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '-' ||
         c == '+' || c == '_';
}

// Whether [offset, offset + length) lies within a file of the size.
bool Binnen(std::uint64_t offset, std::uint64_t length, std::size_t size) {
  return offset <= size && length <= size - offset;
}

template <class T>
T LeesStruct(std::string_view data, std::uint64_t offset) {
  T value;
  std::memcpy(&value, data.data() + offset, sizeof value);
  return value;
}

// The version in the version section of an ELF file of one class: the
// section's text up to its first NUL, when that is one or more version
// characters; "" for anything else.
template <class Ehdr, class Shdr>
std::string LeesVersieSectie(std::string_view data) {
  if (data.size() < sizeof(Ehdr)) return {};
  const Ehdr kop = LeesStruct<Ehdr>(data, 0);
  if (kop.e_shoff == 0 || kop.e_shentsize != sizeof(Shdr)) return {};
  if (!Binnen(kop.e_shoff, sizeof(Shdr), data.size())) return {};
  // With 0 sections in the header, the count (and a large string table
  // index) stand in the first section header.
  const Shdr eerste = LeesStruct<Shdr>(data, kop.e_shoff);
  const std::uint64_t aantal = kop.e_shnum != 0 ? kop.e_shnum : eerste.sh_size;
  const std::uint64_t namenIndex = kop.e_shstrndx != SHN_XINDEX ? kop.e_shstrndx : eerste.sh_link;
  if (aantal == 0 || aantal > data.size() / sizeof(Shdr) || namenIndex >= aantal) return {};
  if (!Binnen(kop.e_shoff, aantal * sizeof(Shdr), data.size())) return {};
  const auto sectie = [&](std::uint64_t index) { return LeesStruct<Shdr>(data, kop.e_shoff + index * sizeof(Shdr)); };

  const Shdr namen = sectie(namenIndex);
  if (namen.sh_type == SHT_NOBITS || !Binnen(namen.sh_offset, namen.sh_size, data.size())) return {};
  const std::string_view namenTekst = data.substr(namen.sh_offset, namen.sh_size);
  for (std::uint64_t i = 0; i < aantal; ++i) {
    const Shdr s = sectie(i);
    if (s.sh_name >= namenTekst.size()) continue;
    const std::string_view rest = namenTekst.substr(s.sh_name);
    if (rest.substr(0, rest.find('\0')) != kSectie) continue;
    if (s.sh_type == SHT_NOBITS || !Binnen(s.sh_offset, s.sh_size, data.size())) return {};
    const std::string_view inhoud = data.substr(s.sh_offset, s.sh_size);
    const std::size_t einde = inhoud.find('\0');
    if (einde == 0 || einde == std::string_view::npos) return {};
    const std::string_view versie = inhoud.substr(0, einde);
    for (const char c : versie) {
      if (!IsVersieTeken(c)) return {};
    }
    return std::string(versie);
  }
  return {};
}

// The version of an ELF file of this machine's byte order; "" for other files.
std::string ZoekVersie(std::string_view data) {
  if (data.size() < EI_NIDENT || std::memcmp(data.data(), ELFMAG, SELFMAG) != 0) return {};
  constexpr unsigned char eigenVolgorde = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  if (static_cast<unsigned char>(data[EI_DATA]) != eigenVolgorde) return {};
  switch (static_cast<unsigned char>(data[EI_CLASS])) {
    case ELFCLASS64: return LeesVersieSectie<Elf64_Ehdr, Elf64_Shdr>(data);
    case ELFCLASS32: return LeesVersieSectie<Elf32_Ehdr, Elf32_Shdr>(data);
    default: return {};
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
