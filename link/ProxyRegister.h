// The current user's proxy values for the outbound link, kept in a small file
// written in the syntax of a registry export:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Internet Settings]
//   "ProxyEnable"=dword:00000001
//   "ProxyServer"="proxy.gemeente.local:8080"
//
// A value keeps its type: a text ("..." or hex(2): / hex(1): as UTF-16LE
// bytes), a whole number (dword: or hex(4):) or a byte array (hex: or
// hex(3):). Values of other types and values outside the key are ignored.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

using TRegisterWaarde = std::variant<std::string, std::uint32_t, std::vector<std::uint8_t>>;

// The key the proxy values live under.
inline constexpr std::string_view InternetSettingsSleutel =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// The values of the Internet Settings key, found by name without regard to case.
class TRegisterWaarden {
 public:
  std::optional<TRegisterWaarde> Lees(std::string_view naam) const;
  void Zet(std::string_view naam, TRegisterWaarde waarde);
  void Verwijder(std::string_view naam);
  bool IsLeeg() const { return waarden_.empty(); }

 private:
  std::map<std::string, TRegisterWaarde> waarden_;  // by lower-cased name
};

// The values of the Internet Settings key in an export text (ANSI, UTF-8 or
// UTF-16LE with its byte-order mark). Lines that do not read are skipped.
TRegisterWaarden LeesRegisterExport(std::string_view tekst);

// The file of the current user's proxy values:
// $XDG_CONFIG_HOME/tava/internet-settings.reg, or ~/.config/... when
// XDG_CONFIG_HOME is not set to an absolute folder. Empty when neither a
// configuration folder nor a home folder is known.
std::string ProxyRegisterBestand();

// The values in that file; none when the file is missing or unreadable.
TRegisterWaarden LeesRegisterBestand(const std::string& pad);

// The proxy address a registry gives.
struct TProxyAdres {
  std::string Host;
  int Port = 0;
  friend bool operator==(const TProxyAdres&, const TProxyAdres&) = default;
};

// Whether a ProxyEnable value switches the proxy on: a text is looked up as a
// word among "yes true t enabled 1" (on) and "no false f none disabled 0"
// (off), and is on when it is in neither; a whole number is on when not 0; a
// byte array by its first byte (an empty one leaves the proxy on).
bool ProxyIngeschakeld(const TRegisterWaarde& waarde);

// The proxy of the registry values: ProxyServer split at its first ":" into
// host and port (80 when the port is not a whole number), when ProxyServer is
// not empty and ProxyEnable, when present, switches it on. Raises
// std::runtime_error for a ProxyServer that is not a text.
std::optional<TProxyAdres> ProxyUitRegister(const TRegisterWaarden& waarden);
