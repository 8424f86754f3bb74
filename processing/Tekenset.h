// The character sets of messages. Texts inside the system are Windows-1252;
// a request whose XML declaration names UTF-8 is converted to Windows-1252
// before it is processed, and a message or answer whose header names UTF-8
// is converted to UTF-8 as the last step before it leaves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The charset name is UTF-8 ("UTF-8" or "UTF8", any case).
bool IsUtf8Naam(std::string_view charset);

// The encoding that the XML declaration at the text's start (after a UTF-8
// byte order mark and blanks) names; none when there is no declaration or it
// names no encoding.
std::optional<std::string> XmlDeclaratieEncoding(std::string_view text);

// The text begins (after a UTF-8 byte order mark and blanks) with an XML
// declaration whose encoding is UTF-8.
bool HeeftUtf8Declaratie(std::string_view text);

// The charset parameter of a Content-Type header ("text/xml;
// charset=UTF-8"), without quotes; empty when it has none.
std::string ContentTypeCharset(std::string_view contentType);

// Whether a request is read as UTF-8, and what says so. The encoding its XML
// declaration names decides; when it names none or there is no declaration,
// the charset of its Content-Type; without one, a UTF-8 byte order mark, and
// then XML's own default, UTF-8, when its bytes are valid UTF-8. Otherwise it
// is read as the system's own single-byte text. A text read as UTF-8 is
// checked once: where its first byte stands that is no part of a valid UTF-8
// sequence (overlong forms and surrogates are invalid), and whether it holds
// ASCII alone.
struct TUtf8Keuze {
  bool Utf8 = false;
  std::string_view Grond;  // "de XML-declaratie", "de Content-Type", ...
  std::size_t Ongeldig = std::string_view::npos;  // when Utf8: npos when valid
  bool Ascii = false;                              // when Utf8: no byte from 80 hex
};
TUtf8Keuze LeesAlsUtf8(std::string_view text, std::string_view contentType);

// UTF-8 to Windows-1252. A leading byte order mark is dropped; a character
// that Windows-1252 lacks, and a byte that is no part of a valid UTF-8
// sequence, become "?".
std::string Utf8NaarWindows1252(std::string_view text);

// Windows-1252 to UTF-8. The five bytes that Windows-1252 leaves unassigned
// (81, 8D, 8F, 90 and 9D hex) become the control characters of the same code.
std::string Windows1252NaarUtf8(std::string_view text);
