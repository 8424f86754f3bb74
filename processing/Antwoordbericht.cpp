#include "Antwoordbericht.h"

#include "KoppelingWebservice.h"
#include "OnleesbareInvoer.h"
#include "Rtl.h"

TXMLItem* TObjAntwoordbericht::LaadBodyElement(std::string_view tekst) {
  if (!FParser) FParser = std::make_unique<TVoskParser>();
  FParser->SetXML(tekst);  // a text that cannot be read leaves what was read
  FElement = &FParser->Parser().Root();
  if (FElement->Name().empty()) return nullptr;
  const TXMLItem* body = ZoekSoapBody(*FElement);
  if (body == nullptr || body->SubItemCount() == 0) return nullptr;
  FElement = body->SubItems(0);
  return FElement;
}

TVerwerkingsResultaat TObjAntwoordbericht::LeesAntwoord(std::string_view antwoord) {
  auto resultaat = vrOnbekendAntwoord;
  const std::string zonderPrefixen = VerwijderPrefixen(antwoord);
  FMelding.clear();
  FIdentificatie.clear();

  const TXMLItem* bericht = LaadBodyElement(zonderPrefixen);
  // A reply read only in part, or otherwise than it was written, could
  // carry a code cut short: it is not taken as read.
  FOnleesbaar = ZoekLeesfout(*FParser);
  if (bericht == nullptr || !FOnleesbaar.empty()) return resultaat;
  FMelding = ItemTekst(bericht, "melding");
  const std::string code = ItemTekst(bericht->ItemOfName("stuurgegevens"), "berichtcode");

  if (AnsiContainsText(code, "Bv02") || AnsiContainsText(code, "Bv03")) resultaat = vrGeaccepteerd;
  if (AnsiContainsText(code, "Fo02") || AnsiContainsText(code, "Fo03")) resultaat = vrFout;
  if (AnsiContainsText(code, "Du02")) {
    resultaat = vrGeaccepteerd;
    FIdentificatie = GeefGegenereerdeIdentificatie();
  }
  if (AnsiContainsText(code, "La01")) {
    resultaat = vrGeaccepteerd;
    FIdentificatie = GeefAntwoordIdentificatie();
  }
  return resultaat;
}

TVerwerkingsResultaat TObjAntwoordbericht::LeesFout(std::string_view foutTekst, std::string& faultCode,
                                                    std::string& faultString) {
  const TXMLItem* fault = LaadBodyElement(foutTekst);
  if (fault != nullptr) {
    faultCode = ItemTekst(fault, "faultcode");
    faultString = ItemTekst(fault, "faultstring");
  }
  return vrFout;
}

std::string TObjAntwoordbericht::GeefGegenereerdeIdentificatie() const {
  const TXMLItem* object = FElement->ItemOfName("zaak");
  if (object == nullptr) object = FElement->ItemOfName("document");
  return ItemTekst(object, "identificatie");
}

std::string TObjAntwoordbericht::GeefAntwoordIdentificatie() const {
  const TXMLItem* antwoord = FElement->ItemOfName("antwoord");
  return ItemTekst(antwoord == nullptr ? nullptr : antwoord->ItemOfName("object"), "identificatie");
}
