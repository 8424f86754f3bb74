#include "Tekenset.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

#include "Rtl.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// One conversion with iconv; onFout handles the input at a byte that iconv
// refuses: it appends a replacement and gives the number of input bytes it
// stands for.
template <class OnFout>
std::string Converteer(const char* naar, const char* van, std::string_view text, std::size_t maxFactor,
                       OnFout onFout) {
  iconv_t cd = iconv_open(naar, van);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("no conversion from ") + van + " to " + naar);
  std::string out(text.size() * maxFactor, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* uit = out.data();
  std::size_t uitLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &uit, &uitLeft) != static_cast<std::size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) {
      iconv_close(cd);
      throw std::runtime_error("character conversion failed");
    }
    std::string vervanging;
    const std::size_t gebruikt = onFout(std::string_view(in, inLeft), vervanging);
    for (const char c : vervanging) {
      *uit++ = c;
      --uitLeft;
    }
    in += gebruikt;
    inLeft -= gebruikt;
  }
  iconv_close(cd);
  out.resize(out.size() - uitLeft);
  return out;
}

// The UTF-8 sequence at the start of the text (which is not empty): its
// length when its lead byte and continuation bytes are well formed, else 1;
// and whether it is valid, that is also no overlong form, surrogate or code
// past U+10FFFF. A byte below 80 hex is a valid sequence of its own.
struct TUtf8Reeks {
  std::size_t Lengte;
  bool Geldig;
};
TUtf8Reeks Utf8Reeks(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, true};
  // The lead byte fixes the length and the range of the second byte.
  std::size_t lengte = 0;
  unsigned char laag = 0x80;
  unsigned char hoog = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    lengte = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    lengte = 3;
    if (lead == 0xE0) laag = 0xA0;  // no overlong form
    if (lead == 0xED) hoog = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    lengte = 4;
    if (lead == 0xF0) laag = 0x90;
    if (lead == 0xF4) hoog = 0x8F;  // nothing past U+10FFFF
  } else {
    return {1, false};
  }
  if (s.size() < lengte) return {1, false};
  for (std::size_t i = 1; i < lengte; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {1, false};
  }
  return {lengte, byte(1) >= laag && byte(1) <= hoog};
}

// Where the first byte stands that is no part of a valid UTF-8 sequence
// (npos when there is none), and whether the text holds only ASCII.
struct TUtf8Toets {
  std::size_t Ongeldig = std::string_view::npos;
  bool Ascii = true;
};
TUtf8Toets ToetsUtf8(std::string_view text) {
  TUtf8Toets toets;
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    toets.Ascii = false;
    const TUtf8Reeks reeks = Utf8Reeks(text.substr(i));
    if (!reeks.Geldig) {
      toets.Ongeldig = i;
      break;
    }
    i += reeks.Lengte;
  }
  return toets;
}

}  // namespace

bool IsUtf8Naam(std::string_view charset) { return AnsiSameText(charset, "UTF-8") || AnsiSameText(charset, "UTF8"); }

std::optional<std::string> XmlDeclaratieEncoding(std::string_view text) {
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  text = TrimView(text);
  if (text.substr(0, 5) != "<?xml") return std::nullopt;
  const std::size_t einde = text.find("?>");
  if (einde == std::string_view::npos) return std::nullopt;
  std::string_view declaratie = text.substr(5, einde - 5);
  const std::size_t at = declaratie.find("encoding");
  if (at == std::string_view::npos) return std::nullopt;
  declaratie = TrimView(declaratie.substr(at + 8));
  if (declaratie.empty() || declaratie.front() != '=') return std::nullopt;
  declaratie = TrimView(declaratie.substr(1));
  if (declaratie.empty() || (declaratie.front() != '"' && declaratie.front() != '\'')) return std::nullopt;
  const char quote = declaratie.front();
  const std::size_t sluit = declaratie.find(quote, 1);
  if (sluit == std::string_view::npos) return std::nullopt;
  return std::string(declaratie.substr(1, sluit - 1));
}

bool HeeftUtf8Declaratie(std::string_view text) {
  const std::optional<std::string> encoding = XmlDeclaratieEncoding(text);
  return encoding && IsUtf8Naam(*encoding);
}

std::string ContentTypeCharset(std::string_view contentType) {
  // The parameters follow the media type, each after a ";".
  std::size_t at = contentType.find(';');
  while (at != std::string_view::npos) {
    const std::size_t volgende = contentType.find(';', at + 1);
    const std::string_view parameter =
        contentType.substr(at + 1, volgende == std::string_view::npos ? std::string_view::npos : volgende - at - 1);
    const std::size_t is = parameter.find('=');
    if (is != std::string_view::npos && AnsiSameText(TrimView(parameter.substr(0, is)), "charset")) {
      std::string_view waarde = TrimView(parameter.substr(is + 1));
      if (waarde.size() >= 2 && waarde.front() == '"' && waarde.back() == '"') waarde = waarde.substr(1, waarde.size() - 2);
      return std::string(waarde);
    }
    at = volgende;
  }
  return {};
}

TUtf8Keuze LeesAlsUtf8(std::string_view text, std::string_view contentType) {
  TUtf8Keuze keuze;
  if (const std::optional<std::string> encoding = XmlDeclaratieEncoding(text)) {
    keuze = {IsUtf8Naam(*encoding), "de XML-declaratie"};
  } else if (const std::string charset = ContentTypeCharset(contentType); !charset.empty()) {
    keuze = {IsUtf8Naam(charset), "de Content-Type"};
  } else if (text.substr(0, kBom.size()) == kBom) {
    keuze = {true, "de byte-order mark"};
  } else {
    // XML's default, when the bytes allow it.
    const TUtf8Toets toets = ToetsUtf8(text);
    keuze = {toets.Ongeldig == std::string_view::npos, "de standaard van XML"};
    keuze.Ascii = toets.Ascii;
    return keuze;
  }
  if (keuze.Utf8) {
    const TUtf8Toets toets = ToetsUtf8(text);
    keuze.Ongeldig = toets.Ongeldig;
    keuze.Ascii = toets.Ascii;
  }
  return keuze;
}

std::string Utf8NaarWindows1252(std::string_view text) {
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  return Converteer("WINDOWS-1252", "UTF-8", text, 1, [](std::string_view rest, std::string& vervanging) {
    vervanging = "?";
    return Utf8Reeks(rest).Lengte;
  });
}

std::string Windows1252NaarUtf8(std::string_view text) {
  return Converteer("UTF-8", "WINDOWS-1252", text, 3, [](std::string_view rest, std::string& vervanging) {
    const unsigned char c = static_cast<unsigned char>(rest.front());
    vervanging = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    return std::size_t{1};
  });
}
