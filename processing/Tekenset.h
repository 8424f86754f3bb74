// The character sets of messages. Texts inside the system are Windows-1252;
// a request whose XML declaration names UTF-8 is converted to Windows-1252
// before it is processed, and a message or answer whose header names UTF-8
// is converted to UTF-8 as the last step before it leaves.
#pragma once

#include <string>
#include <string_view>

// The charset name is UTF-8 ("UTF-8" or "UTF8", any case).
bool IsUtf8Naam(std::string_view charset);

// The text begins (after a UTF-8 byte order mark and blanks) with an XML
// declaration whose encoding is UTF-8.
bool HeeftUtf8Declaratie(std::string_view text);

// UTF-8 to Windows-1252. A leading byte order mark is dropped; a character
// that Windows-1252 lacks, and a byte that is no part of a valid UTF-8
// sequence, become "?".
std::string Utf8NaarWindows1252(std::string_view text);

// Windows-1252 to UTF-8. The five bytes that Windows-1252 leaves unassigned
// (81, 8D, 8F, 90 and 9D hex) become the control characters of the same code.
std::string Windows1252NaarUtf8(std::string_view text);
