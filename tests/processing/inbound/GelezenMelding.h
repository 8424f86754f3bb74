// Test support: a notification parsed as the routing parses it, and the
// message element it hands to the handling.
#pragma once

#include <string>

#include "AanvraagBericht.h"
#include "KoppelingWebservice.h"
#include "VoskParser.h"

// A parsed notification and its message element, as the routing has it.
class TGelezenMelding {
 public:
  explicit TGelezenMelding(const std::string& xml) {
    parser_.SetXML(VerwijderPrefixen(xml));
    const TXMLItem* body = ZoekSoapBody(parser_.Parser().Root());
    element_ = body == nullptr || body->SubItemCount() == 0 ? nullptr : body->SubItems(0);
  }
  TXMLItem* Element() const { return element_; }

 private:
  TVoskParser parser_;
  TXMLItem* element_ = nullptr;
};
