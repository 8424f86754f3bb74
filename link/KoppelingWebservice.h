// Helpers the message processing uses on message texts and trees.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ZvXMLParser.h"

// The text of the first child named Name (without regard to case), as the
// reader stored it; "" when Item is null or has no such child.
std::string ItemTekst(const TXMLItem* item, std::string_view name);

// Whether the element has an attribute of the whole name Naam (as the
// reading of namespaces writes it: StUF's under "StUF:") whose whole value
// is Waarde, both without regard to case.
bool HeeftAttribuut(const TXMLItem& element, std::string_view naam, std::string_view waarde);

// True when the text holds a byte of 128 or more.
bool BevatSpeciaalTeken(std::string_view text);

// Folds the accented vowels of Latin-1 to plain ones (a, e, i, o, u and
// their capitals); every other byte stays as it is.
std::string VervangAccenten(std::string_view text);

// Where the markup that begins with "<" at position at ends, as the message
// reader cuts it: a comment ("<!--") at the ">" of its "-->", whatever it
// holds; any other tag at the next ">". npos when it does not end.
inline std::size_t TagEinde(std::string_view text, std::size_t at) {
  if (text.substr(at, 4) != "<!--") return text.find('>', at);
  const std::size_t sluit = text.find("-->", at + 4);
  return sluit == std::string_view::npos ? sluit : sluit + 2;
}

// The namespace of the SOAP envelope: that of SOAP 1.1 or of SOAP 1.2.
bool IsSoapEnvelopeNamespace(std::string_view uri);

// What a namespace is to the readers: none, the SOAP envelope's (1.1 or
// 1.2), StUF's (03.01, 03.00), the case sector's (StUF-ZKN 0310, 0300),
// another of the vocabulary's (StUF-BG 0310, StUF-LVO 0305, XML Schema
// instance), or any other.
enum class TNamespaceSoort : std::uint8_t { Geen, Soap, Stuf, Zkn, Woordenlijst, Ander };
TNamespaceSoort NamespaceSoort(std::string_view uri);

// The mark that an element name gets when the element is none of the
// vocabulary's and none of the SOAP envelope's: no reader's name begins with
// it, so every lookup by name passes the element over.
inline constexpr char VreemdMerk = '#';

// The first element or attribute whose prefix no declaration in scope binds:
// where its tag (an element) or its name (an attribute) begins and its name
// as written. Positie is npos when there is none.
struct TOngebondenPrefix {
  std::size_t Positie = std::string_view::npos;
  std::string Element;
  bool Attribuut = false;
};

// A message text with its namespaces read as XML declares them: xmlns:P or
// xmlns, optional blanks (space, tab, CR, LF) around "=", and a value in
// double or single quotes, in scope from the tag that declares it to the end
// of its element. The element names are rewritten so that the readers find
// the elements by name:
// - an element of the vocabulary's namespaces (StUF, ZKN, BG, LVO, XML
//   Schema instance) loses its prefix;
// - the elements of the SOAP envelope (bound to the SOAP 1.1 or 1.2
//   envelope namespace, under a prefix or as the default namespace) are
//   written with the root's prefix, or with "soap" where the root is an
//   envelope in the default namespace; only where the root is so bound:
//   without an envelope there are no SOAP elements;
// - an element in no namespace is foreign as a child of an element of the
//   vocabulary (whose elements are all qualified) or of the envelope (a
//   SOAP Fault aside, whose SOAP 1.1 fields are unqualified); elsewhere it
//   is read as it is (the internal message);
// - every other element (another namespace, a prefix that nothing binds, a
//   name of more than one ":") is foreign: its name gets VreemdMerk before
//   it.
// Of the attributes, one bound to StUF is written with the prefix "StUF";
// one written "StUF:" that is not bound to StUF gets VreemdMerk; the others
// stay as they are. The declarations themselves, comments (from "<!--" to
// "-->") and other "<!" and "<?" markup stay as they are; other tags are cut
// from "<" to the next ">" as the message reader cuts them. A prefix that
// nothing binds is reported.
struct TZonderPrefixen {
  bool Gewijzigd = false;  // false: nothing to change, Tekst is empty and the text reads as it stands
  std::string Tekst;
  TOngebondenPrefix Ongebonden;
  // The namespace of the first element in the SOAP Body of the envelope;
  // Geen when there is none.
  TNamespaceSoort BerichtNamespace = TNamespaceSoort::Geen;
  // The root is an envelope bound to the SOAP 1.2 envelope namespace.
  bool Soap12 = false;
};
TZonderPrefixen LeesNamespaces(std::string_view text);

// The prefixes that declarations in the text bind to a namespace other than
// the SOAP envelope's. Each prefix once, in the order of its first such
// declaration.
std::vector<std::string> NamespacePrefixen(std::string_view text);

// The text as LeesNamespaces gives it.
std::string VerwijderPrefixen(std::string_view text);
