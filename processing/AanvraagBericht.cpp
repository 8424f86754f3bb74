#include "AanvraagBericht.h"

#include <vector>

#include "BerichtBestanden.h"
#include "DataModule.h"
#include "KoppelingWebservice.h"
#include "OnleesbareInvoer.h"
#include "RequestContext.h"
#include "Rtl.h"
#include "StufNamespaces.h"
#include "Tekenset.h"

namespace {

constexpr std::string_view kSectieZaak = "Koppeling ZAAK";
constexpr std::string_view kSectieDocument = "KoppelingDOCNAARDMS";
constexpr std::string_view kLvoMethode = "StUF-LVO 305";
constexpr std::string_view kGeenConnectie = "Connectie met het zaaksysteem is mislukt";

}  // namespace

namespace {

// The name of an element as written: for markup that the reader took for a
// start tag and that swallowed the root's own start tag (a CDATA section
// around the root), the part after its last "<".
std::string_view GeschrevenNaam(const TXMLItem& item) {
  const std::string_view naam = item.Name();
  const std::size_t lt = naam.rfind('<');
  return lt == std::string_view::npos ? naam : naam.substr(lt + 1);
}

// Markup that the reader took for a start tag: a document type declaration,
// a CDATA section or a processing instruction.
bool IsOpmaak(const TXMLItem& item) { return item.Name().starts_with('!') || item.Name().starts_with('?'); }

}  // namespace

std::string GeefSoapPrefix(const TXMLItem& root) {
  // The reading of namespaces writes the elements of an envelope, and only
  // those, with a prefix of their own: P:Envelope, where P is no foreign
  // element's mark.
  const std::string_view naam = GeschrevenNaam(root);
  const std::size_t dubbelepunt = naam.find(':');
  if (dubbelepunt == 0 || dubbelepunt == std::string_view::npos || naam.front() == VreemdMerk) return {};
  if (!AnsiSameText(naam.substr(dubbelepunt + 1), "Envelope")) return {};
  return std::string(naam.substr(0, dubbelepunt));
}

const TXMLItem& BerichtWortel(const TXMLItem& root) {
  const TXMLItem* wortel = &root;
  while (IsOpmaak(*wortel) && wortel->SubItemCount() > 0 && ZoekSoapBody(*wortel) == nullptr) {
    wortel = wortel->SubItems(0);
  }
  return *wortel;
}

TXMLItem* ZoekSoapBody(const TXMLItem& root) {
  const std::string prefix = GeefSoapPrefix(root);
  return prefix.empty() ? nullptr : root.ItemOfName(prefix + ":Body");
}

std::string ZoekMeerDanEenBericht(const TXMLItem& root) {
  const TXMLItem* body = ZoekSoapBody(root);
  if (body == nullptr) return {};
  if (root.ItemOfName(body->Name(), root.IndexOf(body) + 1) != nullptr) {
    return "het bericht bevat meer dan een element " + body->Name();
  }
  if (body->SubItemCount() > 1) {
    return "de " + body->Name() + " bevat meer dan een element (" + body->SubItems(0)->Name() + ", " +
           body->SubItems(1)->Name() + ")";
  }
  return {};
}

TObjAanvraagBericht::TObjAanvraagBericht(TRequestContext& context, const TBerichtVerwerkers& verwerkers,
                                         std::shared_ptr<const TtpvConfiguratie> configuratie)
    : context_(&context), verwerkers_(&verwerkers), configuratie_(std::move(configuratie)) {}

TObjAanvraagBericht::~TObjAanvraagBericht() = default;

void TObjAanvraagBericht::Initialiseer(TFrmDataModule& dataModule) {
  FDataModule = &dataModule;
  FWerkDataset = &dataModule.TblTbWorker;
  FLogTekst.clear();
  FCharset = dataModule.GeefCharset(std::string(kSectieZaak));
  FCharsetZaak = FCharset;
  FLvoModus = AnsiSameText(dataModule.LeesInitialisatie("Koppeling Zaak", "Methode", "S", true).AlsTekst(), kLvoMethode);
}

TBerichtSoort TObjAanvraagBericht::BepaalBerichtsoort(std::string_view requestText, std::string_view contentType,
                                                      std::string_view contentEncoding) {
  FBericht = requestText;
  FGemerkt.reset();
  FTekenset = {};
  FSoap12 = false;
  // A compressed body is no text: not one byte of it says what it holds.
  FLeesFout = ZoekInhoudCodering(contentEncoding);
  if (!FLeesFout.empty()) {
    FParser = std::make_unique<TVoskParser>();
    FElement = nullptr;
    return bsOnbekend;
  }
  FTekenset = KiesTekenset(requestText, contentType);
  const TTekensetKeuze& tekenset = FTekenset;
  std::string eigen;  // the text in the system's own character set, where it had to change
  std::string_view tekst = requestText;
  // A text of two or four bytes a character holds zero bytes of its own: it
  // is converted whole before a zero byte means anything.
  if (tekenset.Breed()) {
    eigen = NaarEigenTekenset(requestText, tekenset);
    tekst = eigen;
  }
  // The reader takes a zero byte as the end of its data: it gets the text
  // before it, which still tells what kind of message was meant.
  const std::size_t nul = tekst.find('\0');
  FLeesFout = nul == std::string_view::npos ? std::string() : ZoekNulByte(tekst);
  tekst = tekst.substr(0, nul);
  if (!tekenset.Breed() && (tekenset.Converteren() || BevatOnbezetteByte(tekst))) {
    eigen = NaarEigenTekenset(tekst, tekenset);
    tekst = eigen;
  }
  // Text read as UTF-8 that is not (each invalid byte would become "?"), or
  // in an encoding that cannot be converted.
  const std::string tekensetFout = ZoekTekensetFout(tekenset);
  FParser = std::make_unique<TVoskParser>();
  TZonderPrefixen zonderPrefixen = LeesNamespaces(tekst);
  FBerichtNamespace = zonderPrefixen.BerichtNamespace;
  FSoap12 = zonderPrefixen.Soap12;
  std::string_view gelezen = tekst;  // the text the reader reads
  if (zonderPrefixen.Gewijzigd) {
    FParser->SetXML(std::move(zonderPrefixen.Tekst));
    gelezen = FParser->XML();
  } else if (!eigen.empty()) {
    FParser->SetXML(std::move(eigen));
    gelezen = FParser->XML();
  } else {
    // Nothing to convert or strip (an internal message): the request is read
    // where it stands, without a copy of a body that may be large.
    FParser->ReadXML(tekst);
  }

  const TBerichtSoort soort = BepaalSoort();
  if (!FLeesFout.empty()) return soort;
  const bool melding = soort == bsZakLk02 || soort == bsEdcLk02;
  // An internal message keeps the conversion of what is not UTF-8 into "?",
  // and is read as Windows-1252 in an encoding that cannot be converted.
  if (melding && !tekensetFout.empty()) {
    FLeesFout = tekensetFout;
    return soort;
  }
  // What was read otherwise than written, or did not arrive, would be
  // missing from the tree without a trace. Markup is scanned as the reader
  // got it: a prefix stripped or a character converted can make such markup
  // of what was an element name. An element in no namespace that was
  // declared for it would be missing from the tree under its own name.
  FLeesFout = melding ? ZoekOnleesbaar(*FParser, gelezen) : ZoekLeesfout(*FParser);
  if (FLeesFout.empty()) FLeesFout = ZoekOngebondenPrefix(zonderPrefixen.Ongebonden);
  // One notification a post: a second one beside it would go unread behind
  // the answer to the first.
  if (FLeesFout.empty() && melding) FLeesFout = ZoekMeerDanEenBericht(BerichtWortel(FParser->Parser().Root()));
  return soort;
}

std::string TObjAanvraagBericht::GeschrevenTekst(const TXMLItem& item) {
  // The place of the item in its tree, from the root down.
  std::vector<int> pad;
  for (const TXMLItem* at = &item; at->Parent() != nullptr; at = at->Parent()) {
    pad.insert(pad.begin(), at->Parent()->IndexOf(at));
  }
  if (FGemerkt == nullptr) {
    // Read as BepaalBerichtsoort reads it, with the characters marked: the
    // same tree, element for element.
    std::string_view tekst = FBericht;
    if (!FTekenset.Breed()) tekst = tekst.substr(0, tekst.find('\0'));
    FGemerkt = std::make_unique<TVoskParser>();
    FGemerkt->SetXML(VerwijderPrefixen(NaarEigenTekensetGemerkt(tekst, FTekenset)));
  }
  const TXMLItem* gemerkt = &FGemerkt->Parser().Root();
  for (const int index : pad) {
    if (index < 0 || index >= gemerkt->SubItemCount()) return item.Text();
    gemerkt = gemerkt->SubItems(index);
  }
  return gemerkt->Text();
}

TBerichtSoort TObjAanvraagBericht::BepaalSoort() {
  TXMLItem& root = FParser->Parser().Root();
  FElement = nullptr;
  FOnbekendReden.clear();
  if (root.Name().empty()) {
    FOnbekendReden = "Onbekend bericht: geen element gelezen (geen SOAP Body en geen element document)";
    return bsOnbekend;
  }
  FElement = &root;

  const TXMLItem* body = ZoekSoapBody(BerichtWortel(root));
  if (body == nullptr) return BepaalActie();
  // A Body without a message in it is an unknown request.
  if (body->SubItemCount() == 0) {
    FElement = nullptr;
    FOnbekendReden = "Onbekend bericht: de SOAP Body bevat geen element";
    return bsOnbekend;
  }
  FElement = body->SubItems(0);
  // A message of the case sector, by its whole name.
  const std::string& naam = FElement->Name();
  const bool zaken = FBerichtNamespace == TNamespaceSoort::Zkn;
  if (zaken && AnsiSameText(naam, "zakLk02")) return bsZakLk02;
  if (zaken && AnsiSameText(naam, "edcLk02")) return bsEdcLk02;
  // An element of another namespace is named as it was written, and said so.
  FOnbekendReden = "Onbekend bericht: de SOAP Body bevat " +
                   (naam.starts_with(VreemdMerk) ? naam.substr(1) + " van een andere namespace" : naam) +
                   " (verwerkt worden zakLk02 en edcLk02)";
  if (zaken && AnsiSameText(naam, "zakLa01")) return bsZakLa01;
  return bsOnbekend;
}

TBerichtSoort TObjAanvraagBericht::BepaalActie() {
  FElement = FParser == nullptr ? nullptr : FParser->Parser().Root().ItemOfName("document");
  if (FElement == nullptr) {
    FOnbekendReden = FParser == nullptr ? std::string("Onbekend bericht")
                                        : "Onbekend bericht: " + FParser->Parser().Root().Name() +
                                              " heeft geen SOAP Body en geen element document";
    return bsOnbekend;
  }
  const std::string actie = ItemTekst(FElement, "actie");
  TBerichtSoort soort = bsOnbekend;
  if (AnsiSameText(actie, "A")) {
    soort = bsNieuweZaak;
  } else if (AnsiSameText(actie, "W")) {
    soort = bsWijzigZaak;
  } else if (AnsiSameText(actie, "D")) {
    soort = bsAanbiedenDocument;
  } else if (AnsiSameText(actie, "B")) {
    soort = bsAanvragenBarcode;
  } else {
    FOnbekendReden = "Onbekend bericht: intern bericht met actie '" + actie + "' (bekend zijn A, W, D en B)";
  }
  FCharset = GeefSectieCharset(soort);
  return soort;
}

std::string TObjAanvraagBericht::GeefSectie(TBerichtSoort soort) {
  switch (soort) {
    case bsAanbiedenDocument:
    case bsAanvragenBarcode:
      return std::string(kSectieDocument);
    default:
      return std::string(kSectieZaak);
  }
}

std::string TObjAanvraagBericht::GeefSectieCharset(TBerichtSoort soort) {
  if (FDataModule == nullptr) return "ISO-8859-1";
  const std::string sectie = GeefSectie(soort);
  // The case section's charset was read at the set-up of this request.
  if (FCharsetZaak && sectie == kSectieZaak) return *FCharsetZaak;
  return FDataModule->GeefCharset(sectie);
}

TVerwerkingsResultaat TObjAanvraagBericht::VerwerkZaakSysteemBericht(TBerichtSoort soort) {
  // A notification that the reader could not take whole is refused before
  // its handler sees it, so that nothing of it is stored; the case system
  // keeps it and the answer still names its reference number. It is saved
  // as every notification is, so that the operator sees what came.
  if (!FLeesFout.empty()) {
    context_->BewaarBerichten =
        BewaarZaakVerzoek(*FDataModule, BerichtRichting::VanZaakNaarTava, FBericht, *context_->Clock);
    FCrossRefnummer = ItemTekst(FElement->ItemOfName("stuurgegevens"), "referentienummer");
    FReferentienummer = GeefReferentienummer(*context_->Clock);
    return vrFout;
  }
  const std::unique_ptr<IZaakSysteemNaarLumo> verwerker = verwerkers_->ZaakSysteemNaarLumo({*context_, configuratie_});
  verwerker->Initialiseer(*FDataModule, FElement, FBericht);
  verwerker->ZetGeschrevenTekst([this](const TXMLItem& item) { return GeschrevenTekst(item); });
  const TVerwerkingsResultaat resultaat = soort == bsEdcLk02 ? verwerker->VerwerkEdcLk02() : verwerker->VerwerkZakLk02();
  FLogTekst = verwerker->ResultaatTekst();
  FCrossRefnummer = verwerker->Referentienummer();
  FReferentienummer = GeefReferentienummer(*context_->Clock);
  return resultaat;
}

TVerwerkingsResultaat TObjAanvraagBericht::VerwerkLumoBericht(TBerichtSoort soort) {
  if (!FLeesFout.empty()) return vrFout;
  const std::unique_ptr<ILumoNaarZaakSysteem> verwerker = verwerkers_->LumoNaarZaakSysteem({*context_, configuratie_});
  verwerker->Initialiseer(*FDataModule, FElement, GeefSectie(soort), FCharset, FLvoModus);
  TVerwerkingsResultaat resultaat = vrFout;
  switch (soort) {
    case bsNieuweZaak:
      resultaat = verwerker->NieuweZaak();
      break;
    case bsWijzigZaak:
      resultaat = verwerker->WijzigZaak();
      break;
    case bsAanbiedenDocument:
      resultaat = verwerker->AanbiedenDocument();
      break;
    case bsAanvragenBarcode:
      resultaat = verwerker->AanvragenBarcode();
      break;
    default:
      break;
  }
  FLogTekst = verwerker->TransportFout();
  FFoutcode = verwerker->Foutcode();
  FFoutomschrijving = verwerker->Foutomschrijving();
  return resultaat;
}

std::string TObjAanvraagBericht::GeefAntwoordcode(TVerwerkingsResultaat resultaat, bool metSuffix) const {
  const bool geaccepteerd = resultaat == vrGeaccepteerd;
  if (FLvoModus) return geaccepteerd ? "Bv03" : "Fo03";
  const std::string code = geaccepteerd ? "Bv02" : "Fo02";
  return metSuffix ? code + "Bericht" : code;
}

std::string TObjAanvraagBericht::MaakAntwoord(TVerwerkingsResultaat resultaat, TBerichtSoort soort) {
  const TClock& klok = context_ != nullptr ? *context_->Clock : SystemClock();
  TVoskParser antwoord;
  antwoord.Parser().Encoding = FCharset;
  TXMLItem* envelope = antwoord.NewRoot("soapenv:Envelope");
  antwoord.Parser().SetCrLfInAsString(false);
  envelope->Params().Add("xmlns:soapenv=" +
                         std::string(FSoap12 ? StufNamespace::Soap12Envelope : StufNamespace::Soap11Envelope));
  if (FLvoModus) {
    envelope->Params().Add("xmlns:ns=" + std::string(StufNamespace::Lvo0305));
    envelope->Params().Add("xmlns:stuf=" + std::string(StufNamespace::Stuf0300));
  } else {
    envelope->Params().Add("xmlns:stuf=" + std::string(StufNamespace::Stuf0301));
  }
  TXMLItem* body = antwoord.AddItem(envelope, "soapenv:Body");
  TXMLItem* bericht = antwoord.AddItem(body, "stuf:" + GeefAntwoordcode(resultaat, true));
  TXMLItem* stuurgegevens = antwoord.AddItem(bericht, "stuf:stuurgegevens");
  antwoord.AddValue(stuurgegevens, "stuf:berichtcode", GeefAntwoordcode(resultaat, false));
  antwoord.AddValue(stuurgegevens, "stuf:referentienummer", FReferentienummer);
  antwoord.AddValue(stuurgegevens, "stuf:tijdstipBericht", GeefTijdstipBericht(klok));
  antwoord.AddValue(stuurgegevens, "stuf:crossRefnummer", FCrossRefnummer);
  if (resultaat == vrGeenAntwoord) {
    antwoord.AddValue(stuurgegevens, "stuf:bericht", kGeenConnectie);
    // Why nothing came: the transport's reason.
    if (!FFoutomschrijving.empty()) {
      antwoord.AddValue(stuurgegevens, "stuf:faultstring", std::string(kGeenConnectie) + ": " + FFoutomschrijving);
    }
  }
  if (resultaat == vrFout) {
    antwoord.AddValue(stuurgegevens, "stuf:faultcode", FFoutcode);
    antwoord.AddValue(stuurgegevens, "stuf:faultstring", FFoutomschrijving);
  }

  const std::string tekst = NaarBerichtTekenset(antwoord.GetXML(), FCharset);

  if (context_ != nullptr && context_->BewaarBerichten && FDataModule != nullptr) {
    const std::string_view richting =
        soort == bsZakLk02 || soort == bsEdcLk02 ? BerichtRichting::VanTavaNaarZaak : BerichtRichting::VanTavaNaarLumo;
    BewaarBericht(MaakBerichtBestandsnaam(richting, klok), tekst, FDataModule->GeefMapSaveBericht());
  }
  return tekst;
}
