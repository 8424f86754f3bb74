// The handlers of the service. The inbound handling of zakLk02 and edcLk02 is
// not part of this build yet: until it is, its handler below takes a request
// in as the real one will (message-saving switch, saved request), answers it
// with a fault and names the missing handling in the request's log text.
#include "BerichtVerwerkers.h"

#include <string_view>

#include "BerichtBestanden.h"
#include "DataModule.h"
#include "KoppelingWebservice.h"
#include "Rtl.h"
#include "RequestContext.h"
#include "outgoing/LumoNaarZaakSysteem.h"

namespace {

bool SaveBericht(TFrmDataModule& dataModule, const std::string& sectie) {
  return AnsiSameText(dataModule.LeesInitialisatie(sectie, "SaveBericht", "L").AlsTekst(), "T");
}

class TOntbrekendeZaakSysteemVerwerking final : public IZaakSysteemNaarLumo {
 public:
  explicit TOntbrekendeZaakSysteemVerwerking(TRequestContext& context) : context_(context) {}

  void Initialiseer(TFrmDataModule& dataModule, TXMLItem* element, std::string_view requestText) override {
    element_ = element;
    context_.BewaarBerichten = SaveBericht(dataModule, "Koppeling Zaak");
    if (context_.BewaarBerichten) {
      BewaarBericht(MaakBerichtBestandsnaam(BerichtRichting::VanZaakNaarTava, *context_.Clock), requestText,
                    dataModule.GeefMapSaveBericht());
    }
  }
  TVerwerkingsResultaat VerwerkZakLk02() override {
    tekst_ = VerwerkingOntbreekt("TObjZaakSysteemNaarLumo.VerwerkZakLk02");
    return vrFout;
  }
  TVerwerkingsResultaat VerwerkEdcLk02() override {
    tekst_ = VerwerkingOntbreekt("TObjZaakSysteemNaarLumo.VerwerkEdcLk02");
    return vrFout;
  }
  std::string ResultaatTekst() const override { return tekst_; }
  std::string Referentienummer() const override {
    return element_ == nullptr ? std::string() : ItemTekst(element_->ItemOfName("stuurgegevens"), "referentienummer");
  }

 private:
  TRequestContext& context_;
  TXMLItem* element_ = nullptr;
  std::string tekst_;
};

}  // namespace

std::string VerwerkingOntbreekt(std::string_view wat) {
  return "Verwerking niet beschikbaar: " + std::string(wat) + " ontbreekt";
}

const TBerichtVerwerkers& StandaardBerichtVerwerkers() {
  static const TBerichtVerwerkers verwerkers{
      [](const TVerwerkerOmgeving& omgeving) -> std::unique_ptr<IZaakSysteemNaarLumo> {
        return std::make_unique<TOntbrekendeZaakSysteemVerwerking>(omgeving.Context);
      },
      [](const TVerwerkerOmgeving& omgeving) -> std::unique_ptr<ILumoNaarZaakSysteem> {
        return std::make_unique<TObjLumoNaarZaakSysteem>(omgeving.Context);
      },
  };
  return verwerkers;
}
