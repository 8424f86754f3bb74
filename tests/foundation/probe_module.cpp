// A loadable module with the foundation linked in, standing in for the web
// service module: the log tests load copies of it under other names.
#include <cstring>
#include <string>

#include "Log.h"
#include "ModulePath.h"

extern "C" {

__attribute__((visibility("default"))) void probe_open_and_write(const char* logFile, const char* text) {
  Log().Open(logFile, 1);
  Log().Write(1, "Probe", text);
}

// Copies the module's title into buffer (size bytes, NUL-terminated).
__attribute__((visibility("default"))) void probe_title(char* buffer, std::size_t size) {
  const std::string title = ApplicationTitle();
  std::strncpy(buffer, title.c_str(), size - 1);
  buffer[size - 1] = '\0';
}
}
