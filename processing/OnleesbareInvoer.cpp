/*
 * Looks for reasons to refuse a request text and words the first one found as a Dutch sentence; an
 * empty string means no objection. The checks keep no state between calls and work at different
 * stages: on the raw text, the Content-Encoding header, the chosen character set, or the parser
 * after it has read. ZoekOnleesbaar joins three of them, scanning the text itself before it asks
 * ZoekLeesfout what the parser noticed.
 */
#include "OnleesbareInvoer.h"

#include <algorithm>

#include "KoppelingWebservice.h"
#include "Rtl.h"
#include "Tekenset.h"
#include "VoskParser.h"

namespace {

std::string OpPositie(std::string_view wat, std::size_t positie) {
  return "het bericht bevat " + std::string(wat) + " op positie " + std::to_string(positie);
}

// A name as it came, without what would break the log line.
std::string LogbareNaam(std::string_view naam) {
  // Cut to 64 bytes first, then masked byte by byte, so a multi-byte character split by the cut
  // still ends up as "?" marks.
  std::string logbaar(naam.substr(0, 64));
  for (char& c : logbaar) {
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  }
  return logbaar;
}

// "<?xml" followed by a blank or by "?": the XML declaration itself, not a
// processing instruction whose name begins with "xml".
bool IsXmlDeclaratie(std::string_view tag) {
  if (!AnsiStartsText("<?xml", tag)) return false;
  // The size test guards tag[5]. "<?xml-stylesheet" has "-" there and is refused as a declaration.
  return tag.size() > 5 && (static_cast<unsigned char>(tag[5]) <= 32 || tag[5] == '?');
}

}  // namespace

std::string ZoekNulByte(std::string_view tekst) {
  const std::size_t positie = tekst.find('\0');
  return positie == std::string_view::npos ? std::string() : OpPositie("een nul-byte", positie);
}

std::string ZoekOnleesbareOpmaak(std::string_view tekst) {
  // A tag runs from "<" to the next ">", whatever stands between, and a
  // comment to its "-->": as the reader cuts them.
  bool eerste = true;
  std::size_t positie = 0;
  while ((positie = tekst.find('<', positie)) != std::string_view::npos) {
    const std::size_t einde = TagEinde(tekst, positie);
    // A tag without an end runs to the end of the text, so its opening is still judged below
    // before the loop stops.
    const std::string_view tag =
        tekst.substr(positie, einde == std::string_view::npos ? std::string_view::npos : einde + 1 - positie);
    if (tag.starts_with("<?")) {
      // Any earlier tag, a comment included, clears eerste, so an XML declaration is accepted as
      // the first tag and reported anywhere else.
      if (!eerste || !IsXmlDeclaratie(tag)) return OpPositie("een verwerkingsinstructie", positie);
    } else if (tag.starts_with("<!") && !tag.starts_with("<!--")) {
      if (AnsiStartsText("<![CDATA[", tag)) return OpPositie("een CDATA-sectie", positie);
      if (AnsiStartsText("<!DOCTYPE", tag)) return OpPositie("een documenttypedeclaratie", positie);
      return OpPositie("een declaratie", positie);
    }
    if (einde == std::string_view::npos) break;
    eerste = false;
    // Going on after the end skips a "<" inside the tag or comment just passed.
    positie = einde + 1;
  }
  return {};
}

std::string ZoekLeesfout(const TVoskParser& parser) {
  if (parser.Status() == TVoskParser::StatusFailed) return "het bericht kan niet worden gelezen: " + parser.LoadError();
  const TZvXMLParser& document = parser.Parser();
  const TXMLMisreading& m = document.Misreading();
  using TKind = TXMLMisreading::TKind;
  // Comes before the test for an open root, so a text with both faults gets the message that names
  // a position.
  switch (m.Kind) {
    case TKind::UnpairedQuotes:
      return OpPositie("een tag met ongepaarde aanhalingstekens bij zijn eerste \">\"", m.Position);
    case TKind::EndTagMismatch:
      return OpPositie(("een eindtag </" + m.EndTagName + "> in het element " + m.ElementName), m.Position);
    case TKind::AfterRoot:
      return OpPositie(("meer na het einde van het element " + m.ElementName), m.Position);
    case TKind::None:
      break;
  }
  const TXMLItem& root = document.Root();
  if (!root.Name().empty() && !document.RootClosed()) {
    return "het bericht is afgebroken: het element " + root.Name() + " is niet afgesloten";
  }
  return {};
}

std::string ZoekOngeldigeReferentie(std::string_view tekst) {
  std::size_t at = 0;
  // "<" is sought as well just to recognise comments; for other tags the scan moves one character
  // on, so references in attribute values are checked too.
  while ((at = tekst.find_first_of("&<", at)) != std::string_view::npos) {
    if (tekst[at] == '<') {
      // A comment is no text: what it holds is not read.
      if (tekst.substr(at, 4) == "<!--") {
        const std::size_t einde = TagEinde(tekst, at);
        if (einde == std::string_view::npos) break;
        at = einde + 1;
      } else {
        ++at;
      }
      continue;
    }
    if (tekst.substr(at, 2) == "&#" && CharacterReferenceAt(tekst, at).Length == 0) {
      const std::size_t puntkomma = tekst.find(';', at);
      // Up to and including the ";": "&#0;" at 10 has its ";" at 13, which gives 4 characters.
      // Without a ";" nearby, at most 25 are quoted.
      const std::string_view referentie = tekst.substr(at, std::min(puntkomma, at + 24) - at + 1);
      return OpPositie("een tekenreferentie " + LogbareNaam(referentie) + " die XML niet toestaat", at);
    }
    ++at;
  }
  return {};
}

std::string ZoekOnleesbaar(const TVoskParser& parser, std::string_view gelezen) {
  if (parser.Status() != TVoskParser::StatusFailed) {
    // Scanned first because a CDATA section can also leave the root open; the reason then names
    // the section, not a message that was cut off.
    std::string reden = ZoekOnleesbareOpmaak(gelezen);
    if (reden.empty()) reden = ZoekOngeldigeReferentie(gelezen);
    if (!reden.empty()) return reden;
  }
  return ZoekLeesfout(parser);
}

std::string ZoekInhoudCodering(std::string_view contentEncoding) {
  // The codings of the header, separated by commas; identity changes nothing.
  std::size_t begin = 0;
  // An empty header makes one round with an empty coding, which is passed over. For "identity,
  // gzip" the first round ends at the comma at 8, and the second starts at 9 and reports gzip.
  while (begin <= contentEncoding.size()) {
    const std::size_t komma = std::min(contentEncoding.find(',', begin), contentEncoding.size());
    const std::string_view codering = TrimView(contentEncoding.substr(begin, komma - begin));
    if (!codering.empty() && !AnsiSameText(codering, "identity")) {
      return "het bericht is gecodeerd met Content-Encoding \"" + LogbareNaam(contentEncoding) +
             "\", die niet wordt gedecodeerd";
    }
    begin = komma + 1;
  }
  return {};
}

std::string ZoekTekensetFout(const TTekensetKeuze& keuze) {
  if (keuze.Onbekend) {
    return "het bericht is in een onbekende tekenset \"" + LogbareNaam(keuze.Tekenset) + "\" (volgens " +
           std::string(keuze.Grond) + ")";
  }
  // An invalid position counts only when the text is to be read as UTF-8.
  if (!keuze.Utf8 || keuze.Ongeldig == std::string_view::npos) return {};
  return OpPositie("een byte die geen UTF-8 is", keuze.Ongeldig) + " (UTF-8 volgens " + std::string(keuze.Grond) + ")";
}

std::string ZoekOngebondenPrefix(const TOngebondenPrefix& ongebonden) {
  if (ongebonden.Positie == std::string_view::npos) return {};
  const std::string& naam = ongebonden.Element;
  // The prefix is the part before the colon: "ab:cd" gives "ab". Both the name and the prefix are
  // held to 64 bytes, which also bounds a name without a colon.
  return OpPositie(std::string(ongebonden.Attribuut ? "een attribuut " : "een element ") + naam.substr(0, 64) + " waarvan geen namespace-declaratie de prefix " +
                       naam.substr(0, std::min<std::size_t>(naam.find(':'), 64)) + " bindt",
                   ongebonden.Positie);
}
