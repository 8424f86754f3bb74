// Any bytes go through the message reader: prefix stripping, parsing with the
// normal and a tiny buffer, writing back and reading the written text again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "KoppelingWebservice.h"
#include "Stream.h"
#include "VoskParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  TVoskParser parser;
  parser.SetXML(VerwijderPrefixen(text));
  parser.Parser().SetCrLfInAsString(size % 2 == 0);
  const std::string written = parser.GetXML();

  TVoskParser again;
  again.SetXML(written);
  (void)again.GetXML();

  // The same bytes through a small window, which splits texts and tags.
  TZvXMLParser small;
  TMemoryStream stream{std::string(text)};
  try {
    small.Root().LoadFromStreamWithBuffer(stream, 64);
  } catch (const EParserError&) {
  } catch (const EXMLNestingError&) {
  }
  (void)EncodeXMLText(text);
  (void)DecodeXMLText(text);
  (void)VervangAccenten(text);
  return 0;
}
