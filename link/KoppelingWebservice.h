// Helpers the message processing uses on message texts and trees.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ZvXMLParser.h"

// The text of the first child named Name (without regard to case), as the
// reader stored it; "" when Item is null or has no such child.
std::string ItemTekst(const TXMLItem* item, std::string_view name);

// True when the text holds a byte of 128 or more.
bool BevatSpeciaalTeken(std::string_view text);

// Folds the accented vowels of Latin-1 to plain ones (a, e, i, o, u and
// their capitals); every other byte stays as it is.
std::string VervangAccenten(std::string_view text);

// The namespace of the SOAP envelope: that of SOAP 1.1 or of SOAP 1.2.
bool IsSoapEnvelopeNamespace(std::string_view uri);

// The first element whose prefix no declaration in scope binds: where its
// tag begins and its name as written. Positie is npos when there is none.
struct TOngebondenPrefix {
  std::size_t Positie = std::string_view::npos;
  std::string Element;
};

// A message text with its namespaces read as XML declares them: xmlns:P or
// xmlns, optional blanks (space, tab, CR, LF) around "=", and a value in
// double or single quotes, in scope from the tag that declares it to the end
// of its element. The elements of the SOAP envelope (those bound to the SOAP
// 1.1 or 1.2 envelope namespace, under a prefix or as the default namespace)
// keep their prefix; where the root is the envelope, each of them is written
// with the root's own prefix (none for an envelope in the default
// namespace). Every other bound prefix is removed from start and end tags, so
// that readers find elements by their local names. Attributes, the
// declarations themselves, comments and other "<!" and "<?" markup stay as
// they are; tags are cut from "<" to the next ">" as the message reader cuts
// them. A prefix that nothing binds stays and is reported.
struct TZonderPrefixen {
  bool Gewijzigd = false;  // false: nothing to change, Tekst is empty and the text reads as it stands
  std::string Tekst;
  TOngebondenPrefix Ongebonden;
};
TZonderPrefixen LeesNamespaces(std::string_view text);

// The prefixes that declarations in the text bind to a namespace other than
// the SOAP envelope's: those that are removed. Each prefix once, in the order
// of its first such declaration.
std::vector<std::string> NamespacePrefixen(std::string_view text);

// The text as LeesNamespaces gives it.
std::string VerwijderPrefixen(std::string_view text);
