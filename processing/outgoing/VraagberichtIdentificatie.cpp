#include "outgoing/VraagberichtIdentificatie.h"

#include "BerichtBestanden.h"
#include "StufNamespaces.h"
#include "VoskParser.h"

namespace {

// The envelope with its declarations, the empty header and the body; the
// current element becomes the message element.
TXMLItem* MaakEnvelop(TVoskParser& bouwer, std::initializer_list<std::pair<std::string_view, std::string_view>> ns,
                      const std::string& berichtnaam) {
  TXMLItem* root = bouwer.NewRoot("soapenv:Envelope");
  for (const auto& [prefix, uri] : ns) root->Params().Add("xmlns:" + std::string(prefix) + "=" + std::string(uri));
  bouwer.AddItem(root, "soapenv:Header");
  TXMLItem* body = bouwer.AddItem(root, "soapenv:Body");
  return bouwer.AddItem(body, "ns:" + berichtnaam);
}

}  // namespace

std::string TObjVraagberichtGenereerIdentificatie::MaakBerichttekst(TFrmDataModule& dataModule,
                                                                    std::uint8_t berichtsoort,
                                                                    std::uint8_t objectSoort) {
  FObjectSoort = objectSoort;
  BereidVoor(dataModule, berichtsoort, GeefSectie());
  return BouwBericht();
}

std::string TObjVraagberichtGenereerIdentificatie::GeefSectie() const {
  return std::string(FObjectSoort == 1 ? SectieDocument : SectieZaak);
}

std::string TObjVraagberichtGenereerIdentificatie::GeefFunctie() const {
  return "genereer" + GeefIdentificatieSoort(FObjectSoort) + "identificatie";
}

std::string TObjVraagberichtGenereerIdentificatie::GeefBerichtnaam() {
  return "genereer" + GeefIdentificatieSoort(FObjectSoort) + "Identificatie_" + GeefBerichtcode();
}

void TObjVraagberichtGenereerIdentificatie::MaakBericht() {
  FHuidigItem = MaakEnvelop(*FBouwer,
                            {{"soapenv", StufNamespace::Soap11Envelope},
                             {"ns", StufNamespace::Zkn0310},
                             {"stuf", StufNamespace::Stuf0301}},
                            GeefBerichtnaam());
  MaakStuurgegevens();
}

void TObjVraagberichtGenereerIdentificatie::MaakStuurgegevens() {
  TXMLItem* stuurgegevens = VoegItemToe(FHuidigItem, "ns:stuurgegevens");
  VoegToe(stuurgegevens, "stuf:berichtcode", GeefBerichtcode());
  TXMLItem* zender = VoegItemToe(stuurgegevens, "stuf:zender");
  VoegToe(zender, "stuf:organisatie", GeefZenderOrganisatie());
  VoegToe(zender, "stuf:applicatie", GeefZenderApplicatie());
  TXMLItem* ontvanger = VoegItemToe(stuurgegevens, "stuf:ontvanger");
  VoegToe(ontvanger, "stuf:organisatie", GeefOntvangerOrganisatie());
  VoegToe(ontvanger, "stuf:applicatie", GeefOntvangerApplicatie());
  VoegToe(stuurgegevens, "stuf:referentienummer", FReferentienummer);
  VoegToe(stuurgegevens, "stuf:tijdstipBericht", GeefTijdstipBericht(Klok()));
  VoegToe(stuurgegevens, "stuf:functie", GeefFunctie());
}

std::string TObjVraagberichtLangeZaakcode::MaakBerichttekst(TFrmDataModule& dataModule, std::uint8_t berichtsoort,
                                                            const std::string& zaakcode) {
  FZaakcode = zaakcode;
  BereidVoor(dataModule, berichtsoort, std::string(SectieDocument));
  return BouwBericht();
}

std::string TObjVraagberichtLangeZaakcode::GeefBerichtnaam() { return "zak" + GeefBerichtcode(); }

void TObjVraagberichtLangeZaakcode::MaakBericht() {
  FHuidigItem = MaakEnvelop(*FBouwer,
                            {{"soapenv", StufNamespace::Soap11Envelope},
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
  TXMLItem* gelijk = VoegEntiteitToe(FHuidigItem, "ns:gelijk", "ZAK", "");
  VoegToe(gelijk, "ns:identificatie", FZaakcode);
}

void TObjVraagberichtLangeZaakcode::MaakScope() {
  TXMLItem* scope = VoegItemToe(FHuidigItem, "ns:scope");
  VoegEntiteitToe(scope, "ns:object", "ZAK", "");
}
