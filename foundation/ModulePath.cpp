/*
 * Finds the files behind the running code and offers the small path, file test and write helpers
 * that go with them. The title is derived in steps: the address of Anchor gives the module's path,
 * from which the folder and then the extension are cut. The path functions work on text alone and
 * never look at the disk.
 */
#include "ModulePath.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace {

std::string ExecutablePath() {
  std::array<char, 4096> buffer{};
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  // readlink writes no closing zero, so the length comes from n.
  return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}

// A function of this library whose address names the module it is linked into.
void Anchor() {}

}  // namespace

std::string ModuleFileName(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0') {
    // The executable itself can come back without a name.
    return ExecutablePath();
  }
  return info.dli_fname;
}

// Anchor has internal linkage, so its address lies in the module that contains this copy of the
// code.
std::string OwnModuleFileName() { return ModuleFileName(reinterpret_cast<const void*>(&Anchor)); }

std::string ApplicationTitle() {
  return FileNameWithoutExtension(ExtractFileName(OwnModuleFileName()));
}

std::string ExecutableFolder() { return ExtractFilePath(ExecutablePath()); }

std::string ExtractFileName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFilePath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string FileNameWithoutExtension(std::string_view fileName) {
  // Expects a bare file name: "a.tar.gz" gives "a.tar", but a dot in a folder name would be taken
  // for the extension's.
  const std::size_t dot = fileName.rfind('.');
  return std::string(dot == std::string_view::npos ? fileName : fileName.substr(0, dot));
}

std::string NormalisePathSeparators(std::string_view path) {
  std::string result(path);
  for (char& c : result) {
    if (c == '\\') c = '/';
  }
  return result;
}

std::string IncludeTrailingSlash(std::string_view path) {
  std::string result(path);
  if (result.empty() || result.back() != '/') result.push_back('/');
  return result;
}

std::string FolderWithOneSlash(std::string_view folder) {
  std::string map = NormalisePathSeparators(folder);
  // An empty folder must stay empty, since IncludeTrailingSlash would turn it into the root "/".
  if (map.empty()) return map;
  while (map.size() > 1 && map.back() == '/') map.pop_back();
  return IncludeTrailingSlash(map);
}

bool WriteAll(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    // An interrupted write has written nothing, so the same range is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno; EIO gives the caller a reason to report.
      if (n == 0) errno = EIO;
      return false;
    }
    // A write may take only part of the data; the next round goes on after it.
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
