// The web server's own settings: section [TavaServer] of "TAVA.INI" in the
// server's folder, and the command-line flags that override them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TServerSettings {
  std::string ListenAddress = "127.0.0.1";
  int Port = 80;
  std::string WebServicesMap;                      // full path, trailing "/"
  std::uint64_t MaxBodySize = 64ull * 1024 * 1024;  // larger bodies get 413
  // The bytes of request bodies held at once, across all connections; a body
  // that finds no room waits within the body time, then gets 503.
  std::uint64_t MaxBodyMemory = 256ull * 1024 * 1024;
  int RequestThreads = 64;                          // threads that run module calls
  int IoThreads = 0;                                // 0: one per processor
  int TimeoutSeconds = 30;                          // idle connection, body part, response write
  int BodyTimeoutSeconds = 60;                      // the whole body; a later one gets 408
  std::string IniFile;                              // the file read; empty when there was none
};

// The settings from "TAVA.INI" in exeFolder (defaults for what is missing).
TServerSettings LoadServerSettings(const std::string& exeFolder);

// Applies the flags to settings. Returns an error text for a flag it does
// not know or a value it cannot read; nothing when all is well.
std::optional<std::string> ApplyArguments(const std::vector<std::string>& args, TServerSettings& settings,
                                          bool& help);

// The text of --help.
std::string UsageText();
