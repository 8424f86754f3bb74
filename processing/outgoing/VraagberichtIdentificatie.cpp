/*
 * Builds two small request messages to the case system: one asks for a new identification of a
 * case or document, the other asks for the case that has a given code. In both, MaakBerichttekst
 * first stores its input field, then has BereidVoor load the section and BouwBericht build the
 * text; BouwBericht gets no input of its own, so the MaakBericht overrides read those fields
 * later. No case record is opened on either path.
 */
#include "outgoing/VraagberichtIdentificatie.h"

#include "BerichtBestanden.h"
#include "StufNamespaces.h"
#include "VoskParser.h"

std::string TObjVraagberichtGenereerIdentificatie::MaakBerichttekst(TFrmDataModule& dataModule,
                                                                    std::uint8_t berichtsoort,
                                                                    const TVraagberichtInvoer& invoer) {
  // Must be set before GeefSectie runs on the next line, which picks the section from it; the
  // function text and message name depend on it later too.
  FObjectSoort = invoer.ObjectSoort;
  BereidVoor(dataModule, berichtsoort, GeefSectie());
  return BouwBericht();
}

std::string TObjVraagberichtGenereerIdentificatie::GeefSectie() const {
  // Only 1 selects the document section; 0 and any other value fall to the case section.
  return std::string(FObjectSoort == 1 ? SectieDocument : SectieZaak);
}

std::string TObjVraagberichtGenereerIdentificatie::GeefFunctie() const {
  // Differs from the message name in one capital: for kind 0 this gives
  // "genereerZaakidentificatie", while GeefBerichtnaam starts with "genereerZaakIdentificatie_".
  return "genereer" + GeefIdentificatieSoort(FObjectSoort) + "identificatie";
}

std::string TObjVraagberichtGenereerIdentificatie::GeefBerichtnaam() {
  return "genereer" + GeefIdentificatieSoort(FObjectSoort) + "Identificatie_" + GeefBerichtcode();
}

void TObjVraagberichtGenereerIdentificatie::MaakBericht() {
  // The xsi prefix is left out because this message writes no value that needs it; add it here
  // before adding such a value.
  MaakEnvelop({{"soapenv", StufNamespace::Soap11Envelope},
               {"ns", StufNamespace::Zkn0310},
               {"stuf", StufNamespace::Stuf0301}},
              GeefBerichtnaam());
  MaakStuurgegevens();
}

void TObjVraagberichtGenereerIdentificatie::MaakStuurgegevens() {
  TXMLItem* stuurgegevens = VoegItemToe(FHuidigItem, "ns:stuurgegevens");
  VoegToe(stuurgegevens, "stuf:berichtcode", GeefBerichtcode());
  MaakPartijen(stuurgegevens, false);
  VoegToe(stuurgegevens, "stuf:referentienummer", FReferentienummer);
  VoegToe(stuurgegevens, "stuf:tijdstipBericht", GeefTijdstipBericht(Klok()));
  VoegToe(stuurgegevens, "stuf:functie", GeefFunctie());
}

std::string TObjVraagberichtLangeZaakcode::MaakBerichttekst(TFrmDataModule& dataModule, std::uint8_t berichtsoort,
                                                            const TVraagberichtInvoer& invoer) {
  FZaakcode = invoer.Zaakcode;
  BereidVoor(dataModule, berichtsoort, std::string(SectieDocument));
  return BouwBericht();
}

std::string TObjVraagberichtLangeZaakcode::GeefBerichtnaam() { return "zak" + GeefBerichtcode(); }

// The base class writes the stuurgegevens here. The order of the four steps is the order of the
// elements in the message.
void TObjVraagberichtLangeZaakcode::MaakBericht() {
  MaakEnvelop({{"soapenv", StufNamespace::Soap11Envelope},
               {"ns", StufNamespace::Zkn0310},
               {"xsi", StufNamespace::XmlSchemaInstance},
               {"stuf", StufNamespace::Stuf0301}},
              GeefBerichtnaam());
  MaakStuurgegevens();
  MaakParameters();
  MaakGelijk();
  MaakScope();
}

void TObjVraagberichtLangeZaakcode::MaakParameters() {
  TXMLItem* parameters = VoegItemToe(FHuidigItem, "ns:parameters");
  VoegToe(parameters, "stuf:sortering", "1");
  VoegToe(parameters, "stuf:indicatorVervolgvraag", "false");
}

void TObjVraagberichtLangeZaakcode::MaakGelijk() {
  // The search condition: a ZAK entity with just the code as identificatie. The explicit empty
  // last argument replaces the default that VoegEntiteitToe uses elsewhere.
  TXMLItem* gelijk = VoegEntiteitToe(FHuidigItem, "ns:gelijk", "ZAK", "");
  VoegToe(gelijk, "ns:identificatie", FZaakcode);
}

void TObjVraagberichtLangeZaakcode::MaakScope() {
  TXMLItem* scope = VoegItemToe(FHuidigItem, "ns:scope");
  VoegEntiteitToe(scope, "ns:object", "ZAK", "");
}
