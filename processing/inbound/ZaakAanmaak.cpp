// The creation of a new complaint or permit from a notification. This build
// has no creation step yet: a new case is answered with a fault that names
// the missing step in the request's log text, and nothing is stored.
#include "BerichtVerwerkers.h"
#include "inbound/ZaakSysteemNaarLumo.h"

namespace {

TVerwerkingsResultaat Ontbreekt(TObjZaakSysteemNaarLumo& melding, std::string_view stap) {
  melding.ZetResultaatTekst(VerwerkingOntbreekt(stap));
  return vrFout;
}

}  // namespace

TVerwerkingsResultaat TObjZaakSysteemNaarLumo::MaakKlacht() {
  return Ontbreekt(*this, "TObjZaakSysteemNaarLumo.MaakKlacht");
}

TVerwerkingsResultaat TObjZaakSysteemNaarLumo::MaakVergunning() {
  return Ontbreekt(*this, "TObjZaakSysteemNaarLumo.MaakVergunning");
}
