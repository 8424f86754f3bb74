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
    // A line break in no namespace is, in a Body, a foreign element.
    std::string_view naam = item->Name();
    if (naam.starts_with(VreemdMerk)) naam.remove_prefix(1);
    if (!AnsiSameText(naam, "br") || item->SubItemCount() > 0 || item->Params().Count() > 0) return false;
  }
  return true;
}

}  // namespace

const TXMLItem* TObjAntwoordbericht::Lees(std::string_view tekst, bool gemerkt) {
  // The reply is read as it came, each text unescaped once by the reader.
  // Only a reply that carries its message escaped as text is unescaped as a
  // whole first, so that the message in it is read; in a marked reading its
  // references are marked after that, as the plain text's are before.
  TZonderPrefixen gelezen = LeesNamespaces(tekst);
  const TXMLItem* bericht = LaadBodyElement(gelezen.Gewijzigd ? std::string_view(gelezen.Tekst) : tekst);
  if (DraagtGeescaptBericht(tekst, FParser->Parser().Root())) {
    std::string uitgepakt = DecodeXMLEntities(tekst);
    if (gemerkt) uitgepakt = MerkOntbrekendeReferenties(uitgepakt);
    if (uitgepakt != tekst) {
      gelezen = LeesNamespaces(uitgepakt);
      bericht = LaadBodyElement(gelezen.Gewijzigd ? std::string_view(gelezen.Tekst) : uitgepakt);
    }
  }
  // A reply read only in part, or otherwise than it was written, could
  // carry a code cut short or one that is not the case system's: it is not
  // taken as read. Neither is an envelope of more than one Body or of more
  // than one message in its Body, nor one with an element in no namespace
  // that was declared for it.
  FOnleesbaar = ZoekOnleesbaar(*FParser, FParser->XML());
  if (FOnleesbaar.empty()) FOnleesbaar = ZoekMeerDanEenBericht(FParser->Parser().Root());
  if (FOnleesbaar.empty()) FOnleesbaar = ZoekOngebondenPrefix(gelezen.Ongebonden);
  return FOnleesbaar.empty() ? bericht : nullptr;
}

namespace {

// What a reply says by its element and its berichtcode, which must agree:
// a Bv02Bericht (or Bv02) that says Bv02, a genereerZaakIdentificatie_Du02
// that says Du02, ...
enum class TAntwoordSoort : std::uint8_t { Onbekend, Bevestiging, Fout, Du02, La01 };

TAntwoordSoort SoortVanAntwoord(std::string_view naam, std::string_view code) {
  const auto bericht = [&](std::string_view c) {
    return AnsiSameText(code, c) && (AnsiSameText(naam, c) || (naam.size() == c.size() + 7 &&
                                                               AnsiSameText(naam.substr(0, c.size()), c) &&
                                                               AnsiSameText(naam.substr(c.size()), "Bericht")));
  };
  const auto eindigtOp = [&](std::string_view c) {
    return AnsiSameText(code, c) && naam.size() >= c.size() && AnsiSameText(naam.substr(naam.size() - c.size()), c);
  };
  if (bericht("Bv02") || bericht("Bv03")) return TAntwoordSoort::Bevestiging;
  if (bericht("Fo02") || bericht("Fo03")) return TAntwoordSoort::Fout;
  if (eindigtOp("Du02")) return TAntwoordSoort::Du02;
  if (eindigtOp("La01")) return TAntwoordSoort::La01;
  return TAntwoordSoort::Onbekend;
}

// A SOAP Fault of the envelope whose elements have the prefix soapPrefix.
bool IsSoapFault(const TXMLItem& element, const std::string& soapPrefix) {
  return !soapPrefix.empty() && AnsiSameText(element.Name(), soapPrefix + ":Fault");
}

}  // namespace

TVerwerkingsResultaat TObjAntwoordbericht::LeesAntwoord(std::string_view antwoord, bool gemerkt) {
  auto resultaat = vrOnbekendAntwoord;
  FMelding.clear();
  FIdentificatie.clear();
  FFoutcode.clear();
  FFoutomschrijving.clear();

  const TXMLItem* bericht = Lees(antwoord, gemerkt);
  if (bericht == nullptr) return resultaat;
  const std::string soapPrefix = GeefSoapPrefix(FParser->Parser().Root());
  // A SOAP Fault is a fault whatever the HTTP status it came with.
  if (IsSoapFault(*bericht, soapPrefix)) {
    LeesReden(*bericht, soapPrefix, FFoutcode, FFoutomschrijving);
    return vrFout;
  }
  FMelding = ItemTekst(bericht, "melding");
  const std::string code = ItemTekst(bericht->ItemOfName("stuurgegevens"), "berichtcode");
  switch (SoortVanAntwoord(bericht->Name(), code)) {
    case TAntwoordSoort::Bevestiging:
      resultaat = vrGeaccepteerd;
      break;
    case TAntwoordSoort::Fout:
      resultaat = vrFout;
      LeesReden(*bericht, soapPrefix, FFoutcode, FFoutomschrijving);
      break;
    case TAntwoordSoort::Du02:
      resultaat = vrGeaccepteerd;
      FIdentificatie = GeefGegenereerdeIdentificatie();
      break;
    case TAntwoordSoort::La01:
      resultaat = vrGeaccepteerd;
      FIdentificatie = GeefAntwoordIdentificatie();
      break;
    case TAntwoordSoort::Onbekend:
      break;
  }
  return resultaat;
}

TVerwerkingsResultaat TObjAntwoordbericht::LeesFout(std::string_view foutTekst, std::string& faultCode,
                                                    std::string& faultString) {
  // The same reading as a reply's, at whatever status it came.
  const TXMLItem* fault = Lees(foutTekst, false);
  if (fault != nullptr) LeesReden(*fault, GeefSoapPrefix(FParser->Parser().Root()), faultCode, faultString);
  return vrFout;
}

void TObjAntwoordbericht::LeesReden(const TXMLItem& element, const std::string& soapPrefix, std::string& faultCode,
                                    std::string& faultString) {
  faultCode.clear();
  faultString.clear();
  if (IsSoapFault(element, soapPrefix)) {
    // SOAP 1.1 names its fields without a namespace; SOAP 1.2 qualifies them
    // as the envelope is.
    const std::string soap12 = soapPrefix + ":";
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
  const std::string code = ItemTekst(element.ItemOfName("stuurgegevens"), "berichtcode");
  if (SoortVanAntwoord(element.Name(), code) != TAntwoordSoort::Fout) return;
  const TXMLItem* body = element.ItemOfName("body");
  faultCode = ItemTekst(body, "code");
  faultString = ItemTekst(body, "omschrijving");
  if (faultString.empty()) faultString = ItemTekst(body, "details");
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
