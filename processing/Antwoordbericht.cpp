#include "Antwoordbericht.h"

#include <algorithm>

#include "KoppelingWebservice.h"
#include "OnleesbareInvoer.h"
#include "Rtl.h"
#include "Tekenset.h"
#include "ZvXMLParser.h"
#include "zaak/AanvraagTag.h"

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
  FFoutcode.clear();
  FFoutomschrijving.clear();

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
  if (AnsiContainsText(code, "Fo02") || AnsiContainsText(code, "Fo03")) {
    resultaat = vrFout;
    LeesReden(*bericht, GeefSoapPrefix(FParser->Parser().Root()), FFoutcode, FFoutomschrijving);
  }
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
    const TXMLItem& root = FParser->Parser().Root();
    // An envelope in the default namespace qualifies nothing.
    LeesReden(*fault, AnsiSameText(root.Name(), "Envelope") ? std::string() : GeefSoapPrefix(root), faultCode,
              faultString);
  }
  return vrFout;
}

namespace {

// The part of a name after its prefix.
std::string_view LokaleNaam(std::string_view naam) {
  const std::size_t dubbelepunt = naam.rfind(':');
  return dubbelepunt == std::string_view::npos ? naam : naam.substr(dubbelepunt + 1);
}

// The first child whose name without its prefix is lokaal (any case).
const TXMLItem* KindOpLokaleNaam(const TXMLItem* item, std::string_view lokaal) {
  for (int i = 0; item != nullptr && i < item->SubItemCount(); ++i) {
    const TXMLItem* kind = item->SubItems(i);
    if (AnsiSameText(LokaleNaam(kind->Name()), lokaal)) return kind;
  }
  return nullptr;
}

}  // namespace

void TObjAntwoordbericht::LeesReden(const TXMLItem& element, const std::string& soapPrefix, std::string& faultCode,
                                    std::string& faultString) {
  faultCode.clear();
  faultString.clear();
  if (AnsiSameText(LokaleNaam(element.Name()), "Fault")) {
    // SOAP 1.1 names its fields without a prefix; SOAP 1.2 qualifies them
    // as the envelope is.
    const std::string soap12 = soapPrefix.empty() ? std::string() : soapPrefix + ":";
    const TXMLItem* code = element.ItemOfName(soap12 + "Code");
    const TXMLItem* reden = element.ItemOfName(soap12 + "Reason");
    if (element.ItemOfName("faultcode") == nullptr && element.ItemOfName("faultstring") == nullptr &&
        (code != nullptr || reden != nullptr)) {
      faultCode = ItemTekst(code, soap12 + "Value");
      faultString = ItemTekst(reden, soap12 + "Text");
      return;
    }
    faultCode = ItemTekst(&element, "faultcode");
    faultString = ItemTekst(&element, "faultstring");
    return;
  }
  const TXMLItem* stuurgegevens = KindOpLokaleNaam(&element, "stuurgegevens");
  const TXMLItem* codeItem = KindOpLokaleNaam(stuurgegevens, "berichtcode");
  const std::string code = codeItem == nullptr ? std::string() : codeItem->Text();
  if (!AnsiContainsText(code, "Fo02") && !AnsiContainsText(code, "Fo03")) return;
  const TXMLItem* body = KindOpLokaleNaam(&element, "body");
  const auto tekst = [&](std::string_view naam) {
    const TXMLItem* item = KindOpLokaleNaam(body, naam);
    return item == nullptr ? std::string() : item->Text();
  };
  faultCode = tekst("code");
  faultString = tekst("omschrijving");
  if (faultString.empty()) faultString = tekst("details");
}

std::string TObjAntwoordbericht::ZoekCodeFout(std::string_view code) {
  if (BevatOnbezetteByte(code)) return "bevat een teken dat Windows-1252 niet kent";
  if (std::any_of(code.begin(), code.end(), [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; })) {
    return "bevat een stuurteken";
  }
  if (code.size() > MaxZaakcodeLengte) {
    return "is langer dan " + std::to_string(MaxZaakcodeLengte) + " tekens (" + std::to_string(code.size()) + ")";
  }
  return {};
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
