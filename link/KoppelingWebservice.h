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

// The namespace prefixes declared in a message ("xmlns:P=") that are to be
// removed: all but those written before "Envelope" somewhere in the text.
// Each prefix is listed once, in the order of its first declaration.
std::vector<std::string> NamespacePrefixen(std::string_view text);

// The message text with those prefixes removed from every start and end tag
// ("<P:" and "</P:"), so that readers find elements by their local names.
// Attributes and the declarations themselves stay.
std::string VerwijderPrefixen(std::string_view text);
