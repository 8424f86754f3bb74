// The handlers of the service: the notifications of the case system go to
// TObjZaakSysteemNaarLumo, the internal messages of the application to
// TObjLumoNaarZaakSysteem.
#include "BerichtVerwerkers.h"

#include "RequestContext.h"
#include "inbound/ZaakSysteemNaarLumo.h"
#include "outgoing/LumoNaarZaakSysteem.h"

const TBerichtVerwerkers& StandaardBerichtVerwerkers() {
  static const TBerichtVerwerkers verwerkers{
      [](const TVerwerkerOmgeving& omgeving) -> std::unique_ptr<IZaakSysteemNaarLumo> {
        return std::make_unique<TObjZaakSysteemNaarLumo>(omgeving.Context, omgeving.Configuratie);
      },
      [](const TVerwerkerOmgeving& omgeving) -> std::unique_ptr<ILumoNaarZaakSysteem> {
        return std::make_unique<TObjLumoNaarZaakSysteem>(omgeving.Context);
      },
  };
  return verwerkers;
}
