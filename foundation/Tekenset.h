// The character sets of messages. Texts inside the system are Windows-1252;
// a request or reply in UTF-8 or another named encoding is converted to
// Windows-1252 before it is read, and a message or answer whose header names
// UTF-8 is converted to UTF-8 as the last step before it leaves.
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

// The charset parameter of a Content-Type header ("text/xml;
// charset=UTF-8"), without quotes; empty when it has none.
std::string ContentTypeCharset(std::string_view contentType);

// How a message text is read. A byte-order mark of UTF-16 or UTF-32
// decides; then the encoding its XML declaration names (not UTF-16 or UTF-32,
// which a declaration read as single bytes cannot truly name); when it names
// none or there is no declaration, the charset of its Content-Type; without one, a UTF-8 byte order mark, and then XML's own
// default, UTF-8, when its bytes are valid UTF-8. Otherwise it is read as the
// system's own single-byte text. An encoding named that is not UTF-8 is read
// as that encoding (converted to the system's own text), except the
// single-byte ones that are read as the system's own as they stand
// (Windows-1252, ISO-8859-1, US-ASCII). A text read as UTF-8 is checked
// once: where its first byte stands that is no part of a valid UTF-8
// sequence (overlong forms and surrogates are invalid), and whether it holds
// ASCII alone.
struct TTekensetKeuze {
  bool Utf8 = false;
  std::string_view Grond;  // "de XML-declaratie", "de Content-Type", ...
  std::size_t Ongeldig = std::string_view::npos;  // when Utf8: npos when valid
  bool Ascii = false;                              // when Utf8: no byte from 80 hex
  // Another encoding named, to be converted; empty when there is none.
  std::string Tekenset;
  // The converter does not know that encoding: the text is read as the
  // system's own.
  bool Onbekend = false;

  // The text must be converted before it is read.
  bool Converteren() const { return (Utf8 && !Ascii) || (!Tekenset.empty() && !Onbekend); }
  // The text is in a set of two or four bytes a character (UTF-16, UTF-32),
  // named by its byte-order mark or its Content-Type: it is converted before
  // any of its bytes means anything, a zero byte included.
  bool Breed() const;
};
TTekensetKeuze KiesTekenset(std::string_view text, std::string_view contentType);

// The text as the system reads it: converted to Windows-1252 as the choice
// says, else as it stands, with the five bytes that Windows-1252 leaves
// unassigned (81, 8D, 8F, 90 and 9D hex) as "?", since no character stands
// there.
std::string NaarEigenTekenset(std::string_view text, const TTekensetKeuze& keuze);

// The byte is one of the five that Windows-1252 leaves unassigned (81, 8D,
// 8F, 90, 9D hex): in the system's text it stands for no character.
bool IsOnbezetteByte(char c);
// The text holds one of those five bytes.
bool BevatOnbezetteByte(std::string_view text);

// A text in the named encoding to Windows-1252, as UTF-8 is converted: a
// character that Windows-1252 lacks, and a byte that is no character of
// that encoding, become "?". Raises std::runtime_error when the converter
// does not know the encoding.
std::string TekensetNaarWindows1252(std::string_view text, const std::string& tekenset);

// UTF-8 to Windows-1252. A leading byte order mark is dropped; a character
// that Windows-1252 lacks, and a byte that is no part of a valid UTF-8
// sequence, become "?".
std::string Utf8NaarWindows1252(std::string_view text);

// Windows-1252 to UTF-8. The five bytes that Windows-1252 leaves unassigned
// (81, 8D, 8F, 90 and 9D hex) become the control characters of the same code.
std::string Windows1252NaarUtf8(std::string_view text);

// What the case system wrote, kept apart from what the system's own text can
// hold. Every character that Windows-1252 lacks reads as "?" in the system's
// text, so that two different codes can read as one; a code is checked
// against a reading in which such a character is marked instead.

// The byte that marks, in a marked reading, a character that Windows-1252
// lacks. It is one of the five bytes that Windows-1252 leaves unassigned, so
// that no character of the system's own text reads as it.
inline constexpr char OntbrekendTeken = '\x81';

// The text as NaarEigenTekenset gives it, except that a character that
// Windows-1252 lacks, or a byte that is no character of the chosen encoding,
// becomes OntbrekendTeken instead of "?", and so does a character reference
// ("&#N;", "&#xH;") that the reader would read as such a character. A text
// read as it stands keeps its unassigned bytes: each counts as a mark
// (BevatOnbezetteByte), since it stands for no character either.
std::string NaarEigenTekensetGemerkt(std::string_view text, const TTekensetKeuze& keuze);
// The marking of character references alone, in a text of the system: each
// reference that the reader would read as a character that Windows-1252
// lacks becomes OntbrekendTeken.
std::string MerkOntbrekendeReferenties(std::string_view text);

// A text of the system (Windows-1252) as it goes out in a message or answer
// whose XML header names the charset: UTF-8 converted to UTF-8; in any other
// encoding that the converter knows, each character that the encoding lacks
// written as a character reference ("&#8364;" for the euro sign in
// ISO-8859-1) and the others in that encoding, so that a conforming reader
// reads what was meant. Windows-1252 itself, and an encoding that the
// converter does not know, go as they stand. Inside a CDATA section, where a
// reference would be read as text, the section is closed before a character
// that the encoding lacks, the character written as a reference and the
// section opened again, so that the receiver reads the section's text as
// written.
std::string NaarBerichtTekenset(std::string_view text, const std::string& charset);

// A message body as text of the log (the system's own single-byte text):
// read in the encoding that KiesTekenset finds for it with its Content-Type
// (a UTF-8 "\xE2\x82\xAC" as the euro sign, a UTF-16 body as its text),
// cut after maxTekens characters, and as one line (LogRegelTekst: line
// breaks as blanks, NUL and the other control bytes as "?").
std::string InhoudAlsLogTekst(std::string_view inhoud, std::string_view contentType,
                              std::size_t maxTekens = std::string_view::npos);
