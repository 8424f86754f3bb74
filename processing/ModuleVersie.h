// The file version of a module. The build embeds the project version in the
// module file's ELF section ".tava_version" (the version and a NUL byte);
// BestandsVersie reads it back from a file through its section headers.
#pragma once

#include <string>

// The version this build embeds.
std::string ModuleVersie();

// The version embedded in the file; "" for an empty name, a file that cannot
// be read, or a file without a version section (text elsewhere in the file
// that looks like a version does not count). Results are kept per file
// and read again when the file changes.
std::string BestandsVersie(const std::string& fileName);
