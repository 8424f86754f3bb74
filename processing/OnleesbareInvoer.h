// Request texts that the message reader cannot take whole. The reader is a
// forgiving tokenizer: a zero byte ends its data, and a CDATA section, a
// document type declaration or a processing instruction reads as a start tag
// that swallows every element after it. A notification read so would be
// stored without its later parts and still be accepted, so such a text is
// refused before anything of it is used.
#pragma once

#include <string>
#include <string_view>

// Why the text cannot be read at all (it holds a zero byte); empty when it
// can.
std::string ZoekNulByte(std::string_view tekst);

// Why a notification of the case system cannot be read whole: the first
// CDATA section, document type declaration (or other "<!" declaration than a
// comment) or processing instruction other than the XML declaration at the
// start, found as the reader finds tags; empty when there is none.
std::string ZoekOnleesbareOpmaak(std::string_view tekst);
