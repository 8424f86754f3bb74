// The file version that the build embeds in a module file, read back from
// the file.
#pragma once

#include <string>

// The name of the section of a module file that holds its version text.
inline constexpr const char* FileVersionSection = ".tava_fileversion";

// The version text embedded in the module file FileName; empty when the
// name is empty, the file cannot be read, is not an ELF file or holds no
// version.
std::string BestandsVersie(const std::string& fileName);
