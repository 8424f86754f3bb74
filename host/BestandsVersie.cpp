/*
 * Finds the version text by walking the section table of a 64-bit little-endian ELF file. The file
 * header gives the place of the table, the table gives the section that holds the names, and the
 * names tell which section to read. Every read goes through ReadAt, which checks the range against
 * the file size first. Whatever does not fit ends in an empty text, not an exception of its own.
 */
#include "BestandsVersie.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <optional>

namespace {

// Bytes [offset, offset + size) of the file; nothing when they are not all there.
std::optional<std::string> ReadAt(std::ifstream& file, std::uint64_t fileSize, std::uint64_t offset,
                                  std::uint64_t size) {
  // Subtracting avoids offset + size, which could wrap around and pass the check.
  if (offset > fileSize || size > fileSize - offset) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // A failed earlier read would otherwise keep seekg from moving.
  file.clear();
  file.seekg(static_cast<std::streamoff>(offset));
  if (!file.read(bytes.data(), static_cast<std::streamsize>(size))) return std::nullopt;
  return bytes;
}

}  // namespace

std::string BestandsVersie(const std::string& fileName) {
  if (fileName.empty()) return {};
  std::ifstream file(fileName, std::ios::binary | std::ios::ate);
  if (!file) return {};
  const std::streamoff end = file.tellg();
  if (end <= 0) return {};
  const auto fileSize = static_cast<std::uint64_t>(end);

  const auto header = ReadAt(file, fileSize, 0, sizeof(Elf64_Ehdr));
  if (!header) return {};
  Elf64_Ehdr ehdr;
  std::memcpy(&ehdr, header->data(), sizeof ehdr);
  // The last test keeps the index of the name section inside the table, which section() relies on
  // without checking.
  if (std::memcmp(ehdr.e_ident, ELFMAG, SELFMAG) != 0 || ehdr.e_ident[EI_CLASS] != ELFCLASS64 ||
      ehdr.e_ident[EI_DATA] != ELFDATA2LSB || ehdr.e_shentsize != sizeof(Elf64_Shdr) || ehdr.e_shnum == 0 ||
      ehdr.e_shstrndx >= ehdr.e_shnum) {
    return {};
  }
  const auto table = ReadAt(file, fileSize, ehdr.e_shoff, std::uint64_t{ehdr.e_shnum} * sizeof(Elf64_Shdr));
  if (!table) return {};
  auto section = [&](std::size_t index) {
    Elf64_Shdr shdr;
    std::memcpy(&shdr, table->data() + index * sizeof(Elf64_Shdr), sizeof shdr);
    return shdr;
  };
  const Elf64_Shdr names = section(ehdr.e_shstrndx);
  if (names.sh_type == SHT_NOBITS) return {};
  const auto nameBytes = ReadAt(file, fileSize, names.sh_offset, names.sh_size);
  if (!nameBytes) return {};

  for (std::size_t i = 0; i < ehdr.e_shnum; ++i) {
    const Elf64_Shdr shdr = section(i);
    if (shdr.sh_name >= nameBytes->size() || shdr.sh_type == SHT_NOBITS) continue;
    // The comparison stops even when the table's last name lacks a NUL, since c_str() ends in one.
    if (std::strcmp(nameBytes->c_str() + shdr.sh_name, FileVersionSection) != 0) continue;
    const auto content = ReadAt(file, fileSize, shdr.sh_offset, shdr.sh_size);
    if (!content) return {};
    // Without a NUL, find gives npos and the whole section is the version.
    return content->substr(0, content->find('\0'));
  }
  return {};
}
