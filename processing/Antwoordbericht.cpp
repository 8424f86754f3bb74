#include "Antwoordbericht.h"

#include "KoppelingWebservice.h"
#include "OnleesbareInvoer.h"
#include "Rtl.h"
#include "ZvXMLParser.h"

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

namespace {

// The reply carries its message escaped as text: it holds no element at
// all, or its SOAP Body holds text and no element; line breaks written as
// <br/> aside.
bool DraagtGeescaptBericht(std::string_view tekst, const TXMLItem& root) {
  bool element = false;
  for (std::size_t at = tekst.find('<'); at != std::string_view::npos && !element; at = tekst.find('<', at + 1)) {
    element = tekst.substr(at, 5) != "<br/>";
  }
  if (!element) return true;
  const TXMLItem* body = ZoekSoapBody(root);
  if (body == nullptr || body->Text().empty()) return false;
  for (int i = 0; i < body->SubItemCount(); ++i) {
    const TXMLItem* item = body->SubItems(i);
    if (!AnsiSameText(item->Name(), "br") || item->SubItemCount() > 0 || item->Params().Count() > 0) return false;
  }
  return true;
}

// Why the envelope is not one reply: it holds more than one SOAP Body.
std::string ZoekTweedeBody(const TXMLItem& root) {
  const TXMLItem* body = ZoekSoapBody(root);
  if (body == nullptr || root.ItemOfName(body->Name(), root.IndexOf(body) + 1) == nullptr) return {};
  return "het bericht bevat meer dan een element " + body->Name();
}

}  // namespace

TVerwerkingsResultaat TObjAntwoordbericht::LeesAntwoord(std::string_view antwoord) {
  auto resultaat = vrOnbekendAntwoord;
  FMelding.clear();
  FIdentificatie.clear();

  // The reply is read as it came, each text unescaped once by the reader.
  // Only a reply that carries its message escaped as text is unescaped as a
  // whole first, so that the message in it is read.
  TZonderPrefixen gelezen = LeesNamespaces(antwoord);
  const TXMLItem* bericht = LaadBodyElement(gelezen.Gewijzigd ? std::string_view(gelezen.Tekst) : antwoord);
  if (DraagtGeescaptBericht(antwoord, FParser->Parser().Root())) {
    const std::string uitgepakt = DecodeXMLEntities(antwoord);
    if (uitgepakt != antwoord) {
      gelezen = LeesNamespaces(uitgepakt);
      bericht = LaadBodyElement(gelezen.Gewijzigd ? std::string_view(gelezen.Tekst) : uitgepakt);
    }
  }
  // A reply read only in part, or otherwise than it was written, could
  // carry a code cut short or one that is not the case system's: it is not
  // taken as read. Neither is an envelope of more than one Body, nor one
  // with an element in no namespace that was declared for it.
  FOnleesbaar = ZoekOnleesbaar(*FParser, FParser->XML());
  if (FOnleesbaar.empty()) FOnleesbaar = ZoekTweedeBody(FParser->Parser().Root());
  if (FOnleesbaar.empty()) FOnleesbaar = ZoekOngebondenPrefix(gelezen.Ongebonden);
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
