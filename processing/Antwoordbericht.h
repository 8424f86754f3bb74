// The reader of the case system's replies to the messages this system posts:
// an acknowledgement, a fault, a generated identification or the answer to a
// question, or a SOAP fault delivered as the transport's error text.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "AanvraagBericht.h"
#include "BerichtTypen.h"
#include "VoskParser.h"

// A reply is read like a request, without context: the reader needs no data
// module and routes nothing.
class TObjAntwoordbericht : public TObjAanvraagBericht {
 public:
  TObjAntwoordbericht() = default;
  ~TObjAntwoordbericht() override = default;
  TObjAntwoordbericht(const TObjAntwoordbericht&) = delete;
  TObjAntwoordbericht& operator=(const TObjAntwoordbericht&) = delete;

  // Judges a reply by the berichtcode in the stuurgegevens of the SOAP Body's
  // first element, each code tested as a containment without regard to case,
  // a later match overriding an earlier one:
  //   Bv02 or Bv03: accepted;  Fo02 or Fo03: fault;
  //   Du02: accepted, FIdentificatie from zaak (else document);
  //   La01: accepted, FIdentificatie from antwoord/object;
  //   none of these: not recognised.
  // FMelding becomes the text of that element's melding. The reply is read
  // as it came, each text and attribute value unescaped once; only a reply
  // that carries its message escaped as text (a Body with text and no
  // element, or no element at all) is unescaped as a whole first and then
  // read. A reply that is not XML, or has no Body, or a Body without an
  // element, is not recognised; so is a reply that the reader read only in
  // part or otherwise than it was written, that holds markup the reader
  // cannot take whole (a CDATA section, a document type declaration, a
  // processing instruction), or whose envelope holds more than one Body
  // (FOnleesbaar says why), and nothing of it is taken. Namespaces are read
  // as XML declares them (LeesNamespaces): the prefixes of the SOAP
  // envelope's elements stay, every other bound prefix is ignored, and a
  // reply with an element whose prefix nothing binds is not taken either.
  TVerwerkingsResultaat LeesAntwoord(std::string_view antwoord);

  // Always a fault. When the error text holds an Envelope with a Body and an
  // element in it, faultCode and faultString become the reason that element
  // gives (LeesReden; empty when it gives none); otherwise they stay as the
  // caller passed them. Prefixes are not stripped.
  TVerwerkingsResultaat LeesFout(std::string_view foutTekst, std::string& faultCode,
                                 std::string& faultString);

  // The reason of the last reply read by LeesAntwoord when it was a fault
  // (Fo02 or Fo03), as LeesReden gives it.
  const std::string& Foutcode() const { return FFoutcode; }
  const std::string& Foutomschrijving() const { return FFoutomschrijving; }

  // The fault code and fault string that the first element of a SOAP Body
  // gives, whatever the form of the fault: a SOAP 1.1 Fault (its unqualified
  // faultcode and faultstring), a SOAP 1.2 Fault (Code/Value and
  // Reason/Text, qualified as the envelope is: soapPrefix, empty for an
  // envelope without a prefix), or a StUF Fo02 or Fo03 message (the code of
  // its body, and its omschrijving, or its details when that is empty; names
  // under any prefix). Both empty for anything else.
  static void LeesReden(const TXMLItem& element, const std::string& soapPrefix, std::string& faultCode,
                        std::string& faultString);

  // Why a code that the case system wrote (a case or document
  // identification, a melding taken as a code, a long case code), as a
  // marked reading gives it (NaarEigenTekensetGemerkt), cannot be taken as
  // it was written; empty when it can. It cannot when it holds a character
  // that Windows-1252 lacks, a control character, or more characters than a
  // code column holds (40).
  static std::string ZoekCodeFout(std::string_view code);

  // The text of melding in the last reply read.
  std::string FMelding;
  // The identification of the last Du02 or La01 reply read.
  std::string FIdentificatie;
  // Why the last reply was not taken as read (ZoekLeesfout); empty when it was.
  std::string FOnleesbaar;

 private:
  // Loads the text and gives the first element of its SOAP Body, or null
  // when there is no root, no Body or nothing in the Body.
  TXMLItem* LaadBodyElement(std::string_view tekst);
  // The identificatie of the zaak of a Du02 reply, or of its document when
  // there is no zaak.
  std::string GeefGegenereerdeIdentificatie() const;
  // The identificatie of antwoord/object of a La01 reply.
  std::string GeefAntwoordIdentificatie() const;
};
