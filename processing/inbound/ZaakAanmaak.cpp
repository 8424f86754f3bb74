// The creation of a new complaint or permit from a notification. This build
// has no creation step yet: a new case is answered with a fault that names
// the missing step in the request's log text, and nothing is stored.
#include "inbound/ZaakSysteemNaarLumo.h"

namespace {

TVerwerkingsResultaat Ontbreekt(TObjZaakSysteemNaarLumo& melding, const std::string& stap) {
  melding.ZetResultaatTekst("Verwerking niet beschikbaar: " + stap + " ontbreekt");
  return vrFout;
}

}  // namespace

TVerwerkingsResultaat TObjZaakSysteemNaarLumo::MaakKlacht() {
  return Ontbreekt(*this, "TObjZaakSysteemNaarLumo.MaakKlacht");
}

TVerwerkingsResultaat TObjZaakSysteemNaarLumo::MaakVergunning() {
  return Ontbreekt(*this, "TObjZaakSysteemNaarLumo.MaakVergunning");
}
