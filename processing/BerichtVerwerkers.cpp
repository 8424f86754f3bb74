// The handlers of the service. The inbound handling of zakLk02 and edcLk02
// and the actions of the internal message are not part of this build yet:
// until they are, their handlers below take a request in as the real ones
// will (message-saving switch, saved request), answer it with a fault and
// name the missing handling in the request's log text.
#include "BerichtVerwerkers.h"

#include <string_view>

#include "BerichtBestanden.h"
#include "DataModule.h"
#include "KoppelingWebservice.h"
#include "Rtl.h"
#include "RequestContext.h"

namespace {

std::string Ontbreekt(std::string_view wat) { return "Verwerking niet beschikbaar: " + std::string(wat) + " ontbreekt"; }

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
    tekst_ = Ontbreekt("TObjZaakSysteemNaarLumo.VerwerkZakLk02");
    return vrFout;
  }
  TVerwerkingsResultaat VerwerkEdcLk02() override {
    tekst_ = Ontbreekt("TObjZaakSysteemNaarLumo.VerwerkEdcLk02");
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

class TOntbrekendeLumoVerwerking final : public ILumoNaarZaakSysteem {
 public:
  explicit TOntbrekendeLumoVerwerking(TRequestContext& context) : context_(context) {}

  void Initialiseer(TFrmDataModule& dataModule, TXMLItem* element, const std::string& sectie, const std::string&,
                    bool) override {
    context_.BewaarBerichten = SaveBericht(dataModule, sectie);
    if (context_.BewaarBerichten && element != nullptr) {
      element->LineBreaks = false;  // the document is saved on one line
      BewaarBericht(MaakBerichtBestandsnaam(BerichtRichting::VanLumoNaarTava, *context_.Clock), element->AsString(),
                    dataModule.GeefMapSaveBericht());
    }
  }
  TVerwerkingsResultaat NieuweZaak() override { return Mislukt("TObjLumoNaarZaakSysteem.NieuweZaak"); }
  TVerwerkingsResultaat WijzigZaak() override { return Mislukt("TObjLumoNaarZaakSysteem.WijzigZaak"); }
  TVerwerkingsResultaat AanbiedenDocument() override { return Mislukt("TObjLumoNaarZaakSysteem.AanbiedenDocument"); }
  TVerwerkingsResultaat AanvragenBarcode() override { return Mislukt("TObjLumoNaarZaakSysteem.AanvragenBarcode"); }
  std::string TransportFout() const override { return tekst_; }
  std::string Foutcode() const override { return {}; }
  std::string Foutomschrijving() const override { return {}; }

 private:
  TVerwerkingsResultaat Mislukt(std::string_view actie) {
    tekst_ = Ontbreekt(actie);
    return vrFout;
  }

  TRequestContext& context_;
  std::string tekst_;
};

}  // namespace

const TBerichtVerwerkers& StandaardBerichtVerwerkers() {
  static const TBerichtVerwerkers verwerkers{
      [](const TVerwerkerOmgeving& omgeving) -> std::unique_ptr<IZaakSysteemNaarLumo> {
        return std::make_unique<TOntbrekendeZaakSysteemVerwerking>(omgeving.Context);
      },
      [](const TVerwerkerOmgeving& omgeving) -> std::unique_ptr<ILumoNaarZaakSysteem> {
        return std::make_unique<TOntbrekendeLumoVerwerking>(omgeving.Context);
      },
  };
  return verwerkers;
}
