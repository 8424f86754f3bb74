// The file version of a module. The build embeds the project version in the
// module file as the text "TAVA-VERSION:" followed by the version and a NUL
// byte; BestandsVersie reads it back from a file.
#pragma once

#include <string>

// The version this build embeds.
std::string ModuleVersie();

// The version embedded in the file; "" for an empty name, a file that cannot
// be read, or a file without an embedded version. Results are kept per file
// and read again when the file changes.
std::string BestandsVersie(const std::string& fileName);
