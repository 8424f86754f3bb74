#include "Tekenset.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include "Log.h"
#include "Rtl.h"
#include "ZvXMLParser.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// One conversion with iconv; onFout handles the input at a byte that iconv
// refuses: it appends a replacement and gives the number of input bytes it
// stands for. The output grows as it needs; maxFactor is the first guess of
// output bytes per input byte.
template <class OnFout>
std::string Converteer(const char* naar, const char* van, std::string_view text, std::size_t maxFactor,
                       OnFout onFout) {
  iconv_t cd = iconv_open(naar, van);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("no conversion from ") + van + " to " + naar);
  std::string out(text.size() * maxFactor + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  std::size_t gevuld = 0;
  const auto ruimte = [&](std::size_t nodig) {
    if (out.size() - gevuld < nodig) out.resize(std::max(out.size() * 2, gevuld + nodig));
  };
  bool klaar = false;
  while (!klaar) {
    char* uit = out.data() + gevuld;
    std::size_t uitLeft = out.size() - gevuld;
    // The last call, with no input left, writes what a stateful encoding
    // still holds back.
    const bool afsluiten = inLeft == 0;
    const std::size_t r =
        afsluiten ? iconv(cd, nullptr, nullptr, &uit, &uitLeft) : iconv(cd, &in, &inLeft, &uit, &uitLeft);
    gevuld = out.size() - uitLeft;
    if (r != static_cast<std::size_t>(-1)) {
      klaar = afsluiten;
      continue;
    }
    if (errno == E2BIG) {
      ruimte(out.size());
      continue;
    }
    if (afsluiten) break;  // nothing held back that can be written
    if (errno != EILSEQ && errno != EINVAL) {
      iconv_close(cd);
      throw std::runtime_error("character conversion failed");
    }
    std::string vervanging;
    const std::size_t gebruikt = onFout(std::string_view(in, inLeft), vervanging);
    ruimte(vervanging.size());
    out.replace(gevuld, vervanging.size(), vervanging);
    gevuld += vervanging.size();
    in += gebruikt;
    inLeft -= gebruikt;
  }
  iconv_close(cd);
  out.resize(gevuld);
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

// The names of the single-byte sets that the system reads as its own text
// as they stand: Windows-1252 itself, and the sets whose characters it
// holds at the same bytes.
bool IsEigenTekenset(std::string_view naam) {
  static constexpr std::string_view kEigen[] = {
      "",                                                                       // none named
      "WINDOWS-1252", "CP1252", "X-CP1252", "MS-ANSI",                          // Windows-1252
      "ISO-8859-1", "ISO8859-1", "ISO_8859-1", "ISO_8859-1:1987", "ISO-IR-100",  // Latin-1
      "LATIN1", "LATIN-1", "L1", "IBM819", "CP819", "CSISOLATIN1",
      "US-ASCII", "ASCII", "ISO646-US", "ANSI_X3.4-1968", "CP367", "IBM367", "CSASCII"};  // ASCII
  for (const std::string_view eigen : kEigen) {
    if (AnsiSameText(naam, eigen)) return true;
  }
  return false;
}

// Sets of two or four bytes a character.
bool IsBreedTekenset(std::string_view naam) {
  for (const std::string_view begin : {"UTF-16", "UTF16", "UTF-32", "UTF32", "UCS-2", "UCS2", "UCS-4", "UCS4"}) {
    if (AnsiStartsText(begin, naam)) return true;
  }
  return AnsiSameText(naam, "UNICODE");
}

// A name as character sets are named: letters, digits and . _ : + ( ) -,
// at most 64 of them. Anything else (such as "//" and a suffix that
// changes how the converter works) names no set.
bool IsVeiligeNaam(std::string_view naam) {
  if (naam.empty() || naam.size() > 64) return false;
  for (const char c : naam) {
    const bool toegestaan = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            std::string_view("._:+()-").find(c) != std::string_view::npos;
    if (!toegestaan) return false;
  }
  return true;
}

// The encoding that a byte-order mark of UTF-32 or UTF-16 at the text's
// start names; empty when there is none.
std::string_view BreedByteOrderMark(std::string_view text) {
  using namespace std::string_view_literals;
  if (text.starts_with("\xFF\xFE\0\0"sv)) return "UTF-32LE";
  if (text.starts_with("\0\0\xFE\xFF"sv)) return "UTF-32BE";
  if (text.starts_with("\xFF\xFE"sv)) return "UTF-16LE";
  if (text.starts_with("\xFE\xFF"sv)) return "UTF-16BE";
  return {};
}

// The bytes that one character of the set takes at least: what a byte that
// the converter refuses stands for.
std::size_t Tekenbreedte(std::string_view naam) {
  if (!IsBreedTekenset(naam)) return 1;
  for (const std::string_view begin : {"UTF-32", "UTF32", "UCS-4", "UCS4"}) {
    if (AnsiStartsText(begin, naam)) return 4;
  }
  return 2;
}

// The converter knows the set.
bool KentTekenset(const std::string& naam) {
  if (!IsVeiligeNaam(naam)) return false;
  iconv_t cd = iconv_open("UTF-8", naam.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

// UTF-8 to Windows-1252, each character that Windows-1252 lacks (and each
// byte that is no part of a valid sequence) becoming vervanging.
std::string Utf8NaarWindows1252Met(std::string_view text, char vervanging) {
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  return Converteer("WINDOWS-1252", "UTF-8", text, 1, [vervanging](std::string_view rest, std::string& uit) {
    uit.assign(1, vervanging);
    return Utf8Reeks(rest).Lengte;
  });
}

// A text in the named encoding to UTF-8, each byte that is no character of
// that encoding (with the rest of the character it begins) becoming
// vervanging. Raises std::runtime_error for a name the converter must not
// be given.
std::string TekensetNaarUtf8(std::string_view text, const std::string& tekenset, std::string_view vervanging) {
  if (!IsVeiligeNaam(tekenset)) throw std::runtime_error("unknown character set " + tekenset);
  return Converteer("UTF-8", tekenset.c_str(), text, 4, [&](std::string_view rest, std::string& uit) {
    uit = vervanging;
    return std::min(rest.size(), Tekenbreedte(tekenset));
  });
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

TTekensetKeuze KiesTekenset(std::string_view text, std::string_view contentType) {
  TTekensetKeuze keuze;
  if (const std::string_view breed = BreedByteOrderMark(text); !breed.empty()) {
    keuze.Tekenset = breed;
    keuze.Grond = "de byte-order mark";
    return keuze;
  }
  std::string naam;
  std::optional<std::string> encoding = XmlDeclaratieEncoding(text);
  // A declaration that reads as ASCII cannot stand in a text of two or four
  // bytes a character: what it names is not the text's encoding.
  if (encoding && IsBreedTekenset(*encoding)) encoding.reset();
  if (encoding) {
    naam = *encoding;
    keuze.Grond = "de XML-declaratie";
  } else if (std::string charset = ContentTypeCharset(contentType); !charset.empty()) {
    naam = std::move(charset);
    keuze.Grond = "de Content-Type";
  } else if (text.substr(0, kBom.size()) == kBom) {
    naam = "UTF-8";
    keuze.Grond = "de byte-order mark";
  } else {
    // XML's default, when the bytes allow it.
    const TUtf8Toets toets = ToetsUtf8(text);
    keuze.Utf8 = toets.Ongeldig == std::string_view::npos;
    keuze.Grond = "de standaard van XML";
    keuze.Ascii = toets.Ascii;
    return keuze;
  }
  if (IsUtf8Naam(naam)) {
    keuze.Utf8 = true;
    const TUtf8Toets toets = ToetsUtf8(text);
    keuze.Ongeldig = toets.Ongeldig;
    keuze.Ascii = toets.Ascii;
  } else if (!IsEigenTekenset(naam)) {
    keuze.Onbekend = !KentTekenset(naam);
    keuze.Tekenset = std::move(naam);
  }
  return keuze;
}

bool TTekensetKeuze::Breed() const { return !Onbekend && IsBreedTekenset(Tekenset); }

bool IsOnbezetteByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

bool BevatOnbezetteByte(std::string_view text) { return std::ranges::any_of(text, IsOnbezetteByte); }

std::string NaarEigenTekenset(std::string_view text, const TTekensetKeuze& keuze) {
  if (!keuze.Converteren()) {
    std::string eigen(text);
    std::ranges::replace_if(eigen, IsOnbezetteByte, '?');
    return eigen;
  }
  return keuze.Utf8 ? Utf8NaarWindows1252(text) : TekensetNaarWindows1252(text, keuze.Tekenset);
}

std::string TekensetNaarWindows1252(std::string_view text, const std::string& tekenset) {
  // Through UTF-8, which holds every character, so that what Windows-1252
  // lacks becomes "?" as in a message read as UTF-8.
  return Utf8NaarWindows1252(TekensetNaarUtf8(text, tekenset, "?"));
}

std::string Utf8NaarWindows1252(std::string_view text) { return Utf8NaarWindows1252Met(text, '?'); }

std::string Windows1252NaarUtf8(std::string_view text) {
  return Converteer("UTF-8", "WINDOWS-1252", text, 3, [](std::string_view rest, std::string& vervanging) {
    const unsigned char c = static_cast<unsigned char>(rest.front());
    vervanging = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    return std::size_t{1};
  });
}

namespace {

// The Windows-1252 names, under which a text of the system goes as it stands.
bool IsWindows1252Naam(std::string_view naam) {
  for (const std::string_view eigen : {"WINDOWS-1252", "CP1252", "X-CP1252", "MS-ANSI"}) {
    if (AnsiSameText(naam, eigen)) return true;
  }
  return false;
}

// The code point of the valid UTF-8 sequence at the start of the text.
std::uint32_t Utf8CodePunt(std::string_view s, std::size_t lengte) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])); };
  if (lengte == 1) return byte(0);
  std::uint32_t code = byte(0) & (0x7Fu >> lengte);
  for (std::size_t i = 1; i < lengte; ++i) code = (code << 6) | (byte(i) & 0x3F);
  return code;
}

}  // namespace

std::string MerkOntbrekendeReferenties(std::string_view text) {
  std::string uit;
  std::size_t gekopieerd = 0;
  for (std::size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 1)) {
    const TCharacterReference referentie = CharacterReferenceAt(text, at);
    if (referentie.Length == 0 || referentie.Code == '?') continue;
    if (DecodeXMLText(text.substr(at, referentie.Length)) != "?") continue;
    uit.append(text.substr(gekopieerd, at - gekopieerd));
    uit += OntbrekendTeken;
    gekopieerd = at + referentie.Length;
  }
  if (gekopieerd == 0) return std::string(text);
  uit.append(text.substr(gekopieerd));
  return uit;
}

namespace {

// A text of the system in an encoding that the converter knows: each
// character that the encoding lacks as the reference that lacking gives.
std::string Windows1252NaarTekenset(std::string_view text, const std::string& tekenset,
                                    std::string (*lacking)(std::uint32_t)) {
  return Converteer(tekenset.c_str(), "UTF-8", Windows1252NaarUtf8(text), 4,
                    [lacking](std::string_view rest, std::string& uit) {
                      const TUtf8Reeks reeks = Utf8Reeks(rest);
                      uit = lacking(reeks.Geldig ? Utf8CodePunt(rest, reeks.Lengte) : 0xFFFD);
                      return reeks.Lengte;
                    });
}

}  // namespace

std::string NaarEigenTekensetGemerkt(std::string_view text, const TTekensetKeuze& keuze) {
  std::string eigen;
  if (!keuze.Converteren()) {
    eigen = text;
  } else if (keuze.Utf8) {
    eigen = Utf8NaarWindows1252Met(text, OntbrekendTeken);
  } else {
    // A byte that is no character becomes U+FFFD, which Windows-1252 lacks.
    eigen = Utf8NaarWindows1252Met(TekensetNaarUtf8(text, keuze.Tekenset, "\xEF\xBF\xBD"), OntbrekendTeken);
  }
  return MerkOntbrekendeReferenties(eigen);
}

std::string NaarBerichtTekenset(std::string_view text, const std::string& charset) {
  if (IsUtf8Naam(charset)) return Windows1252NaarUtf8(text);
  if (IsWindows1252Naam(charset) || !KentTekenset(charset)) return std::string(text);
  const auto referentie = [](std::uint32_t code) { return "&#" + std::to_string(code) + ";"; };
  // Inside a CDATA section a reference would be read as text: the section is
  // closed before the character and opened again after it.
  const auto tussenSecties = [](std::uint32_t code) { return "]]>&#" + std::to_string(code) + ";<![CDATA["; };
  // A set of two or four bytes a character holds every character, and is
  // converted whole (one byte order mark).
  if (IsBreedTekenset(charset)) return Windows1252NaarTekenset(text, charset, referentie);
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::string(text);
  }
  constexpr std::string_view kOpen = "<![CDATA[";
  constexpr std::string_view kSluit = "]]>";
  std::string uit;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t cdata = text.find(kOpen, at);
    uit += Windows1252NaarTekenset(text.substr(at, cdata == std::string_view::npos ? cdata : cdata - at), charset,
                                   referentie);
    if (cdata == std::string_view::npos) break;
    const std::size_t sluit = text.find(kSluit, cdata);
    const std::size_t eind = sluit == std::string_view::npos ? text.size() : sluit + kSluit.size();
    uit += Windows1252NaarTekenset(text.substr(cdata, eind - cdata), charset, tussenSecties);
    at = eind;
  }
  return uit;
}

std::string InhoudAlsLogTekst(std::string_view inhoud, std::string_view contentType, std::size_t maxTekens) {
  std::string tekst;
  try {
    tekst = NaarEigenTekenset(inhoud, KiesTekenset(inhoud, contentType));
  } catch (const std::exception&) {
    // A body that the converter cannot take is shown as its bytes.
    tekst = inhoud;
  }
  if (tekst.size() > maxTekens) tekst.resize(maxTekens);
  return LogRegelTekst(tekst);
}
