// The StUF-LVO 0305 status message staDi01VoegStatusToe (message code Di01,
// function ToevoegenStatus): in StUF-LVO mode a status change of a case is
// reported with it instead of the case-change message. It writes its whole
// envelope itself, in StUF 03.00: other namespaces than the StUF-ZKN 0310
// messages, and no xsi declaration, since it writes no nil values. Its
// element names, message code and mutatiesoort are fixed, whatever the
// message kind. No value is folded to ASCII.
#pragma once

#include <string>

#include "outgoing/Vraagbericht.h"

class TObjVraagberichtWijzigZaakLVO305 : public TObjVraagbericht {
 public:
  using TObjVraagbericht::TObjVraagbericht;

 protected:
  void MaakBericht() override;               // slot 0
  void MaakStuurgegevens() override;         // slot 1
  std::string GeefEntiteittype() override;   // slot 8: "STA"

  // ns:body with ns:update: the kennisgeving parameters and the STA object.
  void MaakUpdate();
  // The case's StUF-LVO application number: module 14 only, else empty.
  std::string GeefLvoAanvraagnummer() const;
};
