/*
 * Turns a registry export text into typed values and works out from them which proxy, if one,
 * applies. Text flows one way: decoded to single bytes, joined into logical lines, filtered to the
 * lines under the one key, and parsed value by value into a TRegisterWaarden. ProxyUitRegister
 * then interprets that object, which is the only state handed from reading to deciding. Finding
 * the path, reading the file and deciding are separate calls, each taking the result of the one
 * before. Input that does not read gives an absent value, whereas a ProxyServer of the wrong type
 * raises.
 */
#include "ProxyRegister.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Rtl.h"
#include "SqlText.h"
#include "TextUtils.h"

namespace {

// UTF-16LE code units to single bytes; a unit above 255 becomes "?".
std::string VanUtf16(std::string_view bytes) {
  std::string result;
  result.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned unit = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    result.push_back(unit < 256 ? static_cast<char>(unit) : '?');
  }
  return result;
}

// The export as single-byte text with its byte-order mark removed.
std::string AlsTekst(std::string_view tekst) {
  if (tekst.size() >= 2 && static_cast<unsigned char>(tekst[0]) == 0xFF &&
      static_cast<unsigned char>(tekst[1]) == 0xFE) {
    return VanUtf16(tekst.substr(2));
  }
  // Only the mark is removed. The bytes after it are not converted, so a non-ASCII character in
  // UTF-8 stays several bytes long in names and values.
  if (tekst.size() >= 3 && tekst.substr(0, 3) == "\xEF\xBB\xBF") return std::string(tekst.substr(3));
  return std::string(tekst);
}

// Logical lines: a line that ends in "\" goes on on the next one.
std::vector<std::string> LogischeRegels(const std::string& tekst) {
  std::vector<std::string> regels;
  std::string huidig;
  std::istringstream in(tekst);
  std::string regel;
  while (std::getline(in, regel)) {
    if (!regel.empty() && regel.back() == '\r') regel.pop_back();
    const std::string_view deel = TrimView(regel);
    // The test looks at the trimmed line, and trimmed pieces are joined, so the indentation of a
    // continuation disappears: "hex:01,\" followed by "  02" gives "hex:01,02".
    if (!deel.empty() && deel.back() == '\\') {
      huidig.append(deel.substr(0, deel.size() - 1));
      continue;
    }
    huidig.append(deel);
    regels.push_back(std::move(huidig));
    // The move leaves the string in an unspecified state; clearing it makes it a valid start for
    // the next line.
    huidig.clear();
  }
  // A text that ends on a continuation mark still delivers what was collected so far.
  if (!huidig.empty()) regels.push_back(std::move(huidig));
  return regels;
}

// A quoted text at the start of s, with \\ and \" unescaped; the rest of s
// after the closing quote goes to rest. None when it does not read.
std::optional<std::string> LeesGeciteerd(std::string_view s, std::string_view& rest) {
  if (s.empty() || s[0] != '"') return std::nullopt;
  std::string result;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\\' && i + 1 < s.size()) {
      // Whatever follows the backslash is taken literally, so an escaped quote does not end the
      // text, and "\n" would give a plain "n".
      result.push_back(s[++i]);
    } else if (c == '"') {
      rest = s.substr(i + 1);
      return result;
    } else {
      result.push_back(c);
    }
  }
  return std::nullopt;
}

int HexCijfer(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "01,00,ff" as bytes; none when it does not read.
std::optional<std::vector<std::uint8_t>> LeesHexLijst(std::string_view s) {
  std::vector<std::uint8_t> bytes;
  std::size_t i = 0;
  auto overslaan = [&] {
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
  };
  overslaan();
  while (i < s.size()) {
    // Each byte needs two digits; a single digit left at the end makes the whole list unreadable.
    if (i + 1 >= s.size()) return std::nullopt;
    const int hoog = HexCijfer(s[i]);
    const int laag = HexCijfer(s[i + 1]);
    if (hoog < 0 || laag < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(hoog * 16 + laag));
    i += 2;
    overslaan();
    if (i < s.size()) {
      if (s[i] != ',') return std::nullopt;
      // After a comma the list may simply end: "01," gives one byte. An empty list is likewise
      // valid and gives no bytes, which differs from none.
      ++i;
      overslaan();
    }
  }
  return bytes;
}

// The value after "=": none for a value this reader does not keep.
std::optional<TRegisterWaarde> LeesWaarde(std::string_view s) {
  std::string_view rest;
  if (!s.empty() && s[0] == '"') {
    std::optional<std::string> tekst = LeesGeciteerd(s, rest);
    if (!tekst || !TrimView(rest).empty()) return std::nullopt;
    return TRegisterWaarde(std::move(*tekst));
  }
  const std::string lower = LowerAscii(s.substr(0, std::min<std::size_t>(s.size(), 7)));
  if (lower.starts_with("dword:")) {
    const std::string_view cijfers = TrimView(s.substr(6));
    // Eight hex digits are exactly 32 bits, so the sum below cannot overflow. "dword:0000001f"
    // gives 1 * 16 + 15 = 31.
    if (cijfers.empty() || cijfers.size() > 8) return std::nullopt;
    std::uint32_t getal = 0;
    for (char c : cijfers) {
      const int cijfer = HexCijfer(c);
      if (cijfer < 0) return std::nullopt;
      getal = getal * 16 + static_cast<std::uint32_t>(cijfer);
    }
    return TRegisterWaarde(getal);
  }
  int soort = 3;  // hex: is a byte array
  std::string_view lijst;
  if (lower.starts_with("hex:")) {
    lijst = s.substr(4);
  } else if (lower.starts_with("hex(")) {
    const std::size_t sluit = s.find("):");
    if (sluit == std::string_view::npos) return std::nullopt;
    const std::string_view code = s.substr(4, sluit - 4);
    if (code.empty() || code.size() > 8) return std::nullopt;
    soort = 0;
    for (char c : code) {
      const int cijfer = HexCijfer(c);
      if (cijfer < 0) return std::nullopt;
      soort = soort * 16 + cijfer;
    }
    lijst = s.substr(sluit + 2);
  } else {
    return std::nullopt;
  }
  std::optional<std::vector<std::uint8_t>> bytes = LeesHexLijst(lijst);
  if (!bytes) return std::nullopt;
  switch (soort) {
    case 1:    // text
    case 2: {  // text with variables
      std::string tekst = VanUtf16(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
      // The stored text normally carries its terminating zero; it and everything behind it are cut
      // off, so 61,00,00,00 gives "a".
      const std::size_t nul = tekst.find('\0');
      if (nul != std::string::npos) tekst.erase(nul);
      return TRegisterWaarde(std::move(tekst));
    }
    case 3:
      return TRegisterWaarde(std::move(*bytes));
    case 4: {  // whole number, little-endian
      if (bytes->size() != 4) return std::nullopt;
      // Each byte is widened to unsigned before shifting, since a shift by 24 could otherwise
      // reach the sign bit of an int. 01,00,00,00 gives 1.
      const std::uint32_t getal = static_cast<std::uint32_t>((*bytes)[0]) | (static_cast<std::uint32_t>((*bytes)[1]) << 8) |
                                  (static_cast<std::uint32_t>((*bytes)[2]) << 16) |
                                  (static_cast<std::uint32_t>((*bytes)[3]) << 24);
      return TRegisterWaarde(getal);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<TRegisterWaarde> TRegisterWaarden::Lees(std::string_view naam) const {
  const auto it = waarden_.find(LowerAscii(naam));
  if (it == waarden_.end()) return std::nullopt;
  return it->second;
}

void TRegisterWaarden::Zet(std::string_view naam, TRegisterWaarde waarde) {
  // Lees, Zet and Verwijder must lower-case alike, or a stored name would not be found again. A
  // repeated name replaces the earlier value, whatever its type.
  waarden_[LowerAscii(naam)] = std::move(waarde);
}

void TRegisterWaarden::Verwijder(std::string_view naam) { waarden_.erase(LowerAscii(naam)); }

TRegisterWaarden LeesRegisterExport(std::string_view tekst) {
  TRegisterWaarden waarden;
  bool inSleutel = false;
  for (const std::string& regel : LogischeRegels(AlsTekst(tekst))) {
    if (regel.empty() || regel[0] == ';') continue;
    if (regel[0] == '[') {
      // Each header line decides anew whether the lines after it count. The key may occur more
      // than once; its values then add up, with later ones winning.
      const std::size_t sluit = regel.rfind(']');
      inSleutel = sluit != std::string::npos &&
                  AnsiSameText(TrimView(std::string_view(regel).substr(1, sluit - 1)), InternetSettingsSleutel);
      continue;
    }
    if (!inSleutel) continue;
    std::string_view rest;
    std::optional<std::string> naam;
    if (regel[0] == '@') {
      // "@" is the key's default value, kept under the empty name.
      naam = "";
      rest = std::string_view(regel).substr(1);
    } else {
      naam = LeesGeciteerd(regel, rest);
    }
    if (!naam) continue;
    rest = TrimView(rest);
    if (rest.empty() || rest[0] != '=') continue;
    rest = TrimView(rest.substr(1));
    if (rest == "-") {
      // "name"=- deletes, so it undoes an earlier line of the same name but not a later one.
      waarden.Verwijder(*naam);
      continue;
    }
    // A value that does not read stores nothing and leaves an earlier value of that name in force.
    if (std::optional<TRegisterWaarde> waarde = LeesWaarde(rest)) waarden.Zet(*naam, std::move(*waarde));
  }
  return waarden;
}

std::string ProxyRegisterBestand() {
  std::string map;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    map = xdg;
  } else {
    std::string home;
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] == '/') {
      home = env;
    } else {
      passwd entry{};
      passwd* found = nullptr;
      std::vector<char> buffer(16384);
      // getpwuid_r also returns 0 when the user has no entry, hence the check on found. The folder
      // name points into buffer, so it is copied while buffer still exists.
      if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
          found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        home = found->pw_dir;
      }
    }
    if (home.empty()) return {};
    // A home of "/" gives "/.config" rather than "//.config".
    map = home + (home.back() == '/' ? "" : "/") + ".config";
  }
  if (map.back() != '/') map.push_back('/');
  return map + "tava/internet-settings.reg";
}

TRegisterWaarden LeesRegisterBestand(const std::string& pad) {
  if (pad.empty()) return {};
  std::ifstream in(pad, std::ios::binary);
  if (!in) return {};
  std::ostringstream inhoud;
  // For an empty file this sets the stream's fail state, but the collected text is then simply
  // empty and gives no values.
  inhoud << in.rdbuf();
  return LeesRegisterExport(inhoud.str());
}

bool ProxyIngeschakeld(const TRegisterWaarde& waarde) {
  if (const auto* tekst = std::get_if<std::string>(&waarde)) {
    // The surrounding blanks make the search match whole words: "tru" becomes " tru ", which is in
    // neither list and so counts as on, as does an empty text.
    const std::string woord = " " + LowerAscii(*tekst) + " ";
    if (std::string_view(" yes true t enabled 1 ").find(woord) != std::string_view::npos) return true;
    if (std::string_view(" no false f none disabled 0 ").find(woord) != std::string_view::npos) return false;
    return true;
  }
  if (const auto* getal = std::get_if<std::uint32_t>(&waarde)) return *getal != 0;
  const auto& bytes = std::get<std::vector<std::uint8_t>>(waarde);
  return bytes.empty() || bytes.front() != 0;
}

std::optional<TProxyAdres> ProxyUitRegister(const TRegisterWaarden& waarden) {
  std::string server;
  if (std::optional<TRegisterWaarde> waarde = waarden.Lees("ProxyServer")) {
    const auto* tekst = std::get_if<std::string>(&*waarde);
    // This check comes before ProxyEnable is looked at, so a wrong type raises even when the proxy
    // is switched off.
    if (tekst == nullptr) throw std::runtime_error("Ongeldig gegevenstype voor 'ProxyServer'");
    server = *tekst;
  }
  if (server.empty()) return std::nullopt;
  TProxyAdres adres;
  const std::size_t dubbelepunt = server.find(':');
  if (dubbelepunt == std::string::npos) {
    adres.Host = server;
    adres.Port = 80;
  } else {
    adres.Host = server.substr(0, dubbelepunt);
    // "proxy.local:8080" gives host "proxy.local" and port 8080; "proxy.local:abc" falls back to
    // 80.
    adres.Port = StrToIntDef(std::string_view(server).substr(dubbelepunt + 1), 80);
  }
  // Without a ProxyEnable value the proxy counts as on, so a ProxyServer alone is enough.
  bool aan = true;
  if (std::optional<TRegisterWaarde> enable = waarden.Lees("ProxyEnable")) aan = ProxyIngeschakeld(*enable);
  if (!aan) return std::nullopt;
  return adres;
}
