/*
 * Builds the message that reports a new status of a case. MaakBericht opens the envelope, then
 * adds the stuurgegevens and the body under FHuidigItem. The status comes from FStatus through the
 * settings, the date from the clock, and the case number from the case record.
 */
#include "outgoing/VraagberichtLvo.h"

#include "BerichtBestanden.h"
#include "StufNamespaces.h"
#include "VoskParser.h"

// Slot 0.
void TObjVraagberichtWijzigZaakLVO305::MaakBericht() {
  MaakEnvelop({{"soapenv", StufNamespace::Soap11Envelope},
               {"ns", StufNamespace::Lvo0305},
               {"stuf", StufNamespace::Stuf0300},
               {"ns1", StufNamespace::Zkn0300}},
              "staDi01VoegStatusToe");
  // Comes after MaakEnvelop, as this step and the next add their items under FHuidigItem.
  MaakStuurgegevens();
  MaakUpdate();
}

// Slot 1. Unlike the StUF-ZKN stuurgegevens, the parties carry no
// administratie.
void TObjVraagberichtWijzigZaakLVO305::MaakStuurgegevens() {
  TXMLItem* stuurgegevens = VoegItemToe(FHuidigItem, "ns:stuurgegevens");
  VoegToe(stuurgegevens, "stuf:versieStUF", "0300");
  VoegToe(stuurgegevens, "stuf:sectormodel", "LVO");
  VoegToe(stuurgegevens, "stuf:versieSectormodel", "0305");
  VoegToe(stuurgegevens, "stuf:berichtcode", "Di01");
  MaakPartijen(stuurgegevens, false);
  VoegToe(stuurgegevens, "stuf:referentienummer", FReferentienummer);
  VoegToe(stuurgegevens, "stuf:tijdstipBericht", GeefTijdstipBericht(Klok()));
  // The same method also names the object entity in MaakUpdate, so header and body agree on "STA".
  VoegToe(stuurgegevens, "stuf:entiteittype", GeefEntiteittype());
  VoegToe(stuurgegevens, "stuf:functie", "ToevoegenStatus");
}

// Slot 8.
std::string TObjVraagberichtWijzigZaakLVO305::GeefEntiteittype() { return "STA"; }

void TObjVraagberichtWijzigZaakLVO305::MaakUpdate() {
  TXMLItem* update = VoegItemToe(VoegItemToe(FHuidigItem, "ns:body"), "ns:update");
  TXMLItem* parameters = VoegItemToe(update, "ns:parametersKennisgeving");
  VoegToe(parameters, "stuf:mutatiesoort", "T");
  VoegToe(parameters, "stuf:indicatorOvername", "V");
  TXMLItem* object = VoegEntiteitToe(update, "ns:object", GeefEntiteittype());
  // The sequence number is a constant and does not count the earlier statuses of the case.
  VoegToe(object, "ns1:volgnummer", "0000");
  // In StUF-LVO mode the status item's DVSTRING holds the case system's code
  // of the status.
  VoegToe(object, "ns1:code", GeefInstelling(FSectie, FStatus, "S"));
  // Kept in a variable because the item needs both a parameter and a text. The date is today by
  // Klok(), not a date stored with the case.
  TXMLItem* gezet = VoegItemToe(object, "ns1:datumStatusGezet");
  gezet->Params().Add("stuf:exact=true");
  gezet->SetText(DatumTekst(Klok().Today()));
  // The case hangs two levels below the status: the STAZAK relation first, then the ZAK entity
  // with the identification.
  TXMLItem* isVan = VoegEntiteitToe(object, "ns1:isVan", "STAZAK");
  TXMLItem* gerelateerde = VoegEntiteitToe(isVan, "ns1:gerelateerde", "ZAK");
  VoegToe(gerelateerde, "ns1:identificatie", GeefLvoAanvraagnummer());
}

std::string TObjVraagberichtWijzigZaakLVO305::GeefLvoAanvraagnummer() const {
  // DVLVOAANVRAAGNR is read for module 14 only. For another module the identification is empty
  // text, and the message is built all the same.
  if (Module() != 14) return {};
  return ZaakVeld("DVLVOAANVRAAGNR");
}
