// Where the running code lives: the file of the loaded module that holds a
// piece of code, the folder of the process's executable, and the file-name
// rules the system applies to them.
#pragma once

#include <string>
#include <string_view>

// The full path of the loaded object (executable or shared library) that
// holds the given code or data address; empty when it cannot be found.
std::string ModuleFileName(const void* address);
// The full path of the module this library is linked into: the web-service
// module when it runs inside the web server, the executable otherwise.
std::string OwnModuleFileName();
// The application's title: the file name of OwnModuleFileName without its
// extension.
std::string ApplicationTitle();

// The folder of the running executable (/proc/self/exe) with a trailing "/";
// empty when it cannot be read.
std::string ExecutableFolder();

// The part of a path after its last "/".
std::string ExtractFileName(std::string_view path);
// The part of a path up to and including its last "/"; empty without one.
std::string ExtractFilePath(std::string_view path);
// A file name without its extension: the text before its last "." (the whole
// name when it has none).
std::string FileNameWithoutExtension(std::string_view fileName);
// Path with every "\" read as the folder separator "/".
std::string NormalisePathSeparators(std::string_view path);
// Path with a trailing "/" added when it does not end in one.
std::string IncludeTrailingSlash(std::string_view path);
// A configured folder as it is used: "\" read as "/", ending in exactly one
// "/" (the root "/" stays); "" stays "".
std::string FolderWithOneSlash(std::string_view folder);

// Writes all of data to the file descriptor, again after an interrupted
// write; false with errno set when a write fails.
bool WriteAll(int fd, std::string_view data);

bool FileExists(const std::string& path);       // a regular file (links followed)
bool DirectoryExists(const std::string& path);  // a folder (links followed)
