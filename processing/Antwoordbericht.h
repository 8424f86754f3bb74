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

  // Judges a reply by the element in its SOAP Body and the berichtcode in
  // that element's stuurgegevens, which must agree, each compared whole
  // without regard to case:
  //   Bv02Bericht or Bv03Bericht (or Bv02, Bv03) saying so: accepted;
  //   Fo02Bericht or Fo03Bericht (or Fo02, Fo03) saying so: fault;
  //   an element ending in Du02 that says Du02: accepted, FIdentificatie
  //   from zaak (else document);
  //   an element ending in La01 that says La01: accepted, FIdentificatie
  //   from antwoord/object;
  //   a SOAP Fault (1.1 or 1.2): fault, its reason read;
  //   anything else: not recognised.
  // FMelding becomes the text of that element's melding. The reply is read
  // as it came, each text and attribute value unescaped once; only a reply
  // that carries its message escaped as text (a Body with text and no
  // element, or no element at all) is unescaped as a whole first and then
  // read. A reply that is not XML, or has no Body, or a Body without an
  // element, is not recognised; so is a reply that the reader read only in
  // part or otherwise than it was written, that holds markup the reader
  // cannot take whole (a CDATA section, a document type declaration, a
  // processing instruction), a character reference that XML does not allow,
  // or whose envelope holds more than one Body or more than one element in
  // its Body (FOnleesbaar says why), and nothing of it is taken. Namespaces are read
  // as XML declares them (LeesNamespaces): an element of another namespace
  // than the vocabulary's is passed over, and a reply with an element or
  // attribute whose prefix nothing binds is not taken either.
  // In a marked reading (gemerkt: the text as NaarEigenTekensetGemerkt gives
  // it), a reply escaped as a whole has its references marked once it is
  // unescaped, as the text's own are.
  TVerwerkingsResultaat LeesAntwoord(std::string_view antwoord, bool gemerkt = false);

  // Always a fault. When the error text, read as a reply is read
  // (namespaces, an escaped message, what is not taken), holds an envelope
  // with a Body and an element in it, faultCode and faultString become the
  // reason that element gives (LeesReden; empty when it gives none);
  // otherwise they stay as the caller passed them.
  TVerwerkingsResultaat LeesFout(std::string_view foutTekst, std::string& faultCode,
                                 std::string& faultString);

  // The reason of the last reply read by LeesAntwoord when it was a fault
  // (Fo02 or Fo03), as LeesReden gives it.
  const std::string& Foutcode() const { return FFoutcode; }
  const std::string& Foutomschrijving() const { return FFoutomschrijving; }

  // The fault code and fault string that the first element of a SOAP Body
  // gives, in a tree read after LeesNamespaces, whatever the form of the
  // fault: a SOAP 1.1 Fault (its unqualified faultcode and faultstring), a
  // SOAP 1.2 Fault (Code/Value and Reason/Text, qualified as the envelope's
  // elements are: soapPrefix), or a StUF Fo02 or Fo03 message whose element
  // and berichtcode agree (the code of its body, and its omschrijving, or its
  // details when that is empty). Both empty for anything else.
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
  // Reads a reply or error text as LeesAntwoord describes: the first element
  // of its SOAP Body, or null when there is none or the text is not taken
  // (FOnleesbaar).
  const TXMLItem* Lees(std::string_view tekst, bool gemerkt);
  // Loads the text and gives the first element of its SOAP Body, or null
  // when there is no root, no Body or nothing in the Body.
  TXMLItem* LaadBodyElement(std::string_view tekst);
  // The identificatie of the zaak of a Du02 reply, or of its document when
  // there is no zaak.
  std::string GeefGegenereerdeIdentificatie() const;
  // The identificatie of antwoord/object of a La01 reply.
  std::string GeefAntwoordIdentificatie() const;
};
