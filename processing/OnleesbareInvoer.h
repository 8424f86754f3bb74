// Request texts that the message reader cannot take whole. The reader is a
// forgiving tokenizer: a zero byte ends its data, and a CDATA section, a
// document type declaration or a processing instruction reads as a start tag
// that swallows every element after it. A notification read so would be
// stored without its later parts and still be accepted, so such a text is
// refused before anything of it is used.
#pragma once

#include <string>
#include <string_view>

class TVoskParser;
struct TOngebondenPrefix;
struct TTekensetKeuze;

// Why the text cannot be read at all (it holds a zero byte); empty when it
// can.
std::string ZoekNulByte(std::string_view tekst);

// Why a notification of the case system cannot be read whole: the first
// CDATA section, document type declaration (or other "<!" declaration than a
// comment) or processing instruction other than the XML declaration at the
// start, found as the reader finds tags; empty when there is none.
std::string ZoekOnleesbareOpmaak(std::string_view tekst);

// Why the text that the parser last read was not read as it was written:
// the load failed; the reader read part of it otherwise (a tag ended by a
// ">" that the text did not mean to end it, an end tag that names
// another element than the one it closes, something after the root element);
// or the text ended before its root element was closed. Empty when the text
// was read whole and as written.
std::string ZoekLeesfout(const TVoskParser& parser);

// Why a text is not well-formed for a character reference: the first "&#"
// (outside comments) that begins no reference XML allows ("&#X", a code
// point beyond U+10FFFF or of a character XML forbids, no ";"; see
// CharacterReferenceAt). Empty when there is none.
std::string ZoekOngeldigeReferentie(std::string_view tekst);

// The same for a message that must be read whole (a notification of the
// case system, or its reply to a message of this system): also the markup
// that the reader cannot take whole (ZoekOnleesbareOpmaak), looked for in
// gelezen, the text as the parser got it, and a character reference that XML
// does not allow (ZoekOngeldigeReferentie), after a failed load and before
// what was read otherwise.
std::string ZoekOnleesbaar(const TVoskParser& parser, std::string_view gelezen);

// Why a body cannot be read at all: it came in a Content-Encoding (gzip,
// deflate, ...) that is not identity, named as the header named it. Empty
// for no Content-Encoding or identity.
std::string ZoekInhoudCodering(std::string_view contentEncoding);

// Why a text cannot be read in the encoding chosen for it: the first byte
// of a text to be read as UTF-8 that is no part of a valid UTF-8 sequence,
// or an encoding that the converter does not know; with what named it.
// Empty when it can.
std::string ZoekTekensetFout(const TTekensetKeuze& keuze);

// Why a message is not namespace-well-formed: an element whose prefix no
// declaration in scope binds, so that it would be missing under its own
// name. Empty when there is none.
std::string ZoekOngebondenPrefix(const TOngebondenPrefix& ongebonden);
