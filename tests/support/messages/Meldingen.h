// Test support for the notifications of the case system: a zakLk02 or
// edcLk02 written as a case system sends it (SOAP 1.1, StUF-ZKN 0310
// prefixes).
#pragma once

#include <string>
#include <utility>
#include <vector>

struct TZakLk02 {
  std::string Referentie = "ZS-0001";
  std::string Ontvanger = "LUMOKOP";
  std::string Zender = "CASESYS";
  std::string Mutatiesoort = "T";
  std::string Identificatie = "Z-2024-0042";
  std::string Zaaktype = "ZT-OMV-REG";
  std::string Omschrijving = "Bouwen van een schuur";
  std::string Startdatum = "20240305";
  std::vector<std::pair<std::string, std::string>> Kenmerken;  // bron, kenmerk
  std::string Inhoud;         // more of the case object (heeftBetrekkingOp, heeftAlsInitiator, ...)
  std::string EersteObject;   // an object before the case object (mutatiesoort W)
  std::string Encoding = "ISO-8859-1";

  std::string Xml() const {
    std::string object = "<ZKN:object StUF:entiteittype=\"ZAK\" StUF:verwerkingssoort=\"T\">";
    for (const auto& [bron, kenmerk] : Kenmerken) {
      object +=
          "<ZKN:kenmerk><ZKN:kenmerk>" + kenmerk + "</ZKN:kenmerk><ZKN:bron>" + bron + "</ZKN:bron></ZKN:kenmerk>";
    }
    object += "<ZKN:identificatie>" + Identificatie + "</ZKN:identificatie><ZKN:omschrijving>" + Omschrijving +
              "</ZKN:omschrijving><ZKN:startdatum>" + Startdatum + "</ZKN:startdatum>" + Inhoud +
              "<ZKN:isVan StUF:entiteittype=\"ZAKZKT\"><ZKN:gerelateerde StUF:entiteittype=\"ZKT\"><ZKN:code>" +
              Zaaktype + "</ZKN:code></ZKN:gerelateerde></ZKN:isVan></ZKN:object>";
    return "<?xml version=\"1.0\" encoding=\"" + Encoding +
           "\"?><soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:ZKN=\"http://www.egem.nl/StUF/sector/zkn/0310\" xmlns:StUF=\"http://www.egem.nl/StUF/StUF0301\" "
           "xmlns:BG=\"http://www.egem.nl/StUF/sector/bg/0310\"><soapenv:Body><ZKN:zakLk02>"
           "<ZKN:stuurgegevens><StUF:berichtcode>Lk02</StUF:berichtcode><StUF:zender><StUF:applicatie>" +
           Zender + "</StUF:applicatie></StUF:zender><StUF:ontvanger><StUF:applicatie>" + Ontvanger +
           "</StUF:applicatie></StUF:ontvanger><StUF:referentienummer>" + Referentie +
           "</StUF:referentienummer><StUF:tijdstipBericht>20240305101500</StUF:tijdstipBericht>"
           "<StUF:entiteittype>ZAK</StUF:entiteittype></ZKN:stuurgegevens><ZKN:parameters><StUF:mutatiesoort>" +
           Mutatiesoort + "</StUF:mutatiesoort><StUF:indicatorOvername>V</StUF:indicatorOvername></ZKN:parameters>" +
           EersteObject + object + "</ZKN:zakLk02></soapenv:Body></soapenv:Envelope>";
  }
};

struct TEdcLk02 {
  std::string Referentie = "ZS-0100";
  std::string Identificatie = "DOC-0001";
  std::string Link;
  std::vector<std::pair<std::string, std::string>> Extra;  // naam, value, in order
  bool TweeObjecten = false;

  std::string Xml() const {
    std::string object = "<ZKN:object StUF:entiteittype=\"EDC\"><ZKN:identificatie>" + Identificatie +
                         "</ZKN:identificatie>";
    if (!Link.empty()) object += "<ZKN:link>" + Link + "</ZKN:link>";
    if (!Extra.empty()) {
      object += "<StUF:extraElementen>";
      for (const auto& [naam, waarde] : Extra) {
        object += "<StUF:extraElement naam=\"" + naam + "\">" + waarde + "</StUF:extraElement>";
      }
      object += "</StUF:extraElementen>";
    }
    object += "</ZKN:object>";
    const std::string oud =
        TweeObjecten ? "<ZKN:object StUF:entiteittype=\"EDC\"><ZKN:identificatie>OUD</ZKN:identificatie></ZKN:object>"
                     : "";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope "
           "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:ZKN=\"http://www.egem.nl/StUF/sector/zkn/0310\" xmlns:StUF=\"http://www.egem.nl/StUF/StUF0301\">"
           "<soapenv:Body><ZKN:edcLk02><ZKN:stuurgegevens><StUF:berichtcode>Lk02</StUF:berichtcode>"
           "<StUF:zender><StUF:applicatie>CASESYS</StUF:applicatie></StUF:zender><StUF:ontvanger>"
           "<StUF:applicatie>LUMOKOP</StUF:applicatie></StUF:ontvanger><StUF:referentienummer>" +
           Referentie + "</StUF:referentienummer></ZKN:stuurgegevens><ZKN:parameters><StUF:mutatiesoort>T"
           "</StUF:mutatiesoort></ZKN:parameters>" + oud + object + "</ZKN:edcLk02></soapenv:Body></soapenv:Envelope>";
  }
};
