/*
 * Builds the server's settings in layers: built-in defaults first, then the INI file, then the
 * command-line flags, with a later layer replacing an earlier one. LoadServerSettings makes the
 * struct and ApplyArguments changes it in place, so loading has to come first. The layers treat
 * bad input differently: an unreadable size in the INI file quietly keeps the default, while a bad
 * flag value ends the parsing with an error text.
 */
#include "ServerSettings.h"

#include <charconv>

#include "Configuratie.h"
#include "IniFile.h"
#include "ModulePath.h"

namespace {

constexpr const char* Section = "TavaServer";

// The whole text must be the number: "80x" stops from_chars before the end and is refused, as are
// an empty text, a leading space and a value outside least to most.
template <class T>
std::optional<T> ParseNumber(const std::string& text, T least, T most) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < least || value > most) return std::nullopt;
  return value;
}

// A size in bytes, of a setting or a flag.
std::optional<std::uint64_t> ParseSize(const std::string& text) {
  // Zero is refused. The upper bound is 2^63 - 1, so the sum of two accepted sizes still fits in
  // 64 bits.
  return ParseNumber<std::uint64_t>(text, 1, UINT64_MAX / 2);
}

// A missing key, a zero and a text such as "64MB" all end at the fallback, without a message.
std::uint64_t ReadSize(const TIniFile& ini, const char* key, std::uint64_t fallback) {
  return ParseSize(ini.ReadString(Section, key, "")).value_or(fallback);
}

}  // namespace

TServerSettings LoadServerSettings(const std::string& exeFolder) {
  TServerSettings settings;
  const std::string folder = IncludeTrailingSlash(exeFolder);
  settings.ListenAddress = std::string(TtpvConfiguratie::DefaultListenAddress);
  settings.Port = TtpvConfiguratie::DefaultPort;
  std::string map(TtpvConfiguratie::DefaultWebServicesMap);
  const std::string iniName = folder + "TAVA.INI";
  if (const std::optional<TIniFile> ini = TIniFile::FromFile(iniName)) {
    // Set only when the file was read; main uses the empty name to report that defaults apply.
    settings.IniFile = iniName;
    settings.ListenAddress = ini->ReadString(Section, "ListenAddress", settings.ListenAddress);
    settings.Port = ini->ReadInteger(Section, "Port", settings.Port);
    map = ini->ReadString(Section, "WebServicesMap", map);
    settings.MaxBodySize = ReadSize(*ini, "MaxBodySize", settings.MaxBodySize);
    settings.MaxBodyMemory = ReadSize(*ini, "MaxBodyMemory", settings.MaxBodyMemory);
    settings.RequestThreads = ini->ReadInteger(Section, "RequestThreads", settings.RequestThreads);
    const int bodyTimeout = ini->ReadInteger(Section, "BodyTimeout", settings.BodyTimeoutSeconds);
    // Zero or a negative time keeps the default of 60 seconds.
    if (bodyTimeout > 0) settings.BodyTimeoutSeconds = bodyTimeout;
  }
  // The default folder and the one from the INI file are both taken relative to the executable:
  // "web" beside /srv/tava/ becomes /srv/tava/web/. The --web-services flag replaces this result
  // and is not joined to that folder.
  settings.WebServicesMap = IncludeTrailingSlash(folder + NormalisePathSeparators(map));
  return settings;
}

// Settings change as the flags are read, so those before a faulty flag are already applied when
// the error returns. Help does not end the loop, and a later error is still returned.
std::optional<std::string> ApplyArguments(const std::vector<std::string>& args, TServerSettings& settings,
                                          bool& help) {
  help = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "-h" || flag == "--help") {
      help = true;
      continue;
    }
    if (i + 1 >= args.size()) return "missing value after " + flag;
    const std::string& value = args[++i];
    if (flag == "--address") {
      settings.ListenAddress = value;
    } else if (flag == "--port") {
      // Port 0 is allowed here and lets the system choose a free port.
      const auto port = ParseNumber<int>(value, 0, 65535);
      if (!port) return "not a port: " + value;
      settings.Port = *port;
    } else if (flag == "--web-services") {
      settings.WebServicesMap = IncludeTrailingSlash(NormalisePathSeparators(value));
    } else if (flag == "--max-body" || flag == "--max-body-memory") {
      const auto size = ParseSize(value);
      if (!size) return "not a size in bytes: " + value;
      (flag == "--max-body" ? settings.MaxBodySize : settings.MaxBodyMemory) = *size;
    } else if (flag == "--request-threads") {
      const auto n = ParseNumber<int>(value, 1, 4096);
      if (!n) return "not a thread count: " + value;
      settings.RequestThreads = *n;
    } else if (flag == "--io-threads") {
      const auto n = ParseNumber<int>(value, 0, 1024);
      if (!n) return "not a thread count: " + value;
      settings.IoThreads = *n;
    } else {
      return "unknown flag " + flag;
    }
  }
  // Reached without flags too, so RequestThreads=0 from the INI file becomes 1; the flag itself
  // already refuses values below 1.
  if (settings.RequestThreads < 1) settings.RequestThreads = 1;
  return std::nullopt;
}

std::string UsageText() {
  return "usage: tavaserver [--address ADDRESS] [--port PORT] [--web-services FOLDER]\n"
         "                  [--max-body BYTES] [--max-body-memory BYTES] [--request-threads N]\n"
         "                  [--io-threads N]\n"
         "Reads [TavaServer] ListenAddress, Port, WebServicesMap, MaxBodySize, MaxBodyMemory,\n"
         "RequestThreads and BodyTimeout from TAVA.INI in the folder of the executable; flags override\n"
         "them. Port 0 takes a free port. Stops on SIGINT or SIGTERM.\n";
}
