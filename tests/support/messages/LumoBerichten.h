// Test support for the road of the application's internal messages: the
// internal message itself, the replies of the case system that the loopback
// peers give, and the names and codes read back from what was posted and
// answered.
#pragma once

#include <string>
#include <utility>

#include "LoopbackPeer.h"

namespace lumo_test {

inline const std::string kNamespaces =
    " xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:ZKN=\"http://www.egem.nl/StUF/sector/zkn/0310\" xmlns:StUF=\"http://www.egem.nl/StUF/StUF0301\"";

inline std::string Envelop(const std::string& bericht) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<soapenv:Envelope" + kNamespaces +
         "><soapenv:Body>" + bericht + "</soapenv:Body></soapenv:Envelope>";
}
inline std::string Antwoord(const std::string& naam, const std::string& code, const std::string& inhoud = "") {
  return Envelop("<StUF:" + naam + "><StUF:stuurgegevens><StUF:berichtcode>" + code +
                 "</StUF:berichtcode></StUF:stuurgegevens>" + inhoud + "</StUF:" + naam + ">");
}
inline std::string Bv02(const std::string& melding) {
  return Antwoord("Bv02Bericht", "Bv02", melding.empty() ? "" : "<StUF:melding>" + melding + "</StUF:melding>");
}
inline std::string Du02(const std::string& identificatie) {
  return Antwoord("genereerZaakIdentificatie_Du02", "Du02",
                  identificatie.empty() ? "" : "<ZKN:zaak StUF:entiteittype=\"ZAK\"><ZKN:identificatie>" +
                                                   identificatie + "</ZKN:identificatie></ZKN:zaak>");
}
// The answer to a document identification request; no document when the
// identification is empty.
inline std::string DocumentDu02(const std::string& identificatie) {
  return Antwoord("genereerDocumentIdentificatie_Du02", "Du02",
                  identificatie.empty() ? "" : "<ZKN:document StUF:entiteittype=\"EDC\"><ZKN:identificatie>" +
                                                   identificatie + "</ZKN:identificatie></ZKN:document>");
}
// A SOAP 1.1 fault declared UTF-8; the fault string is given as its bytes.
inline std::string SoapFault(const std::string& faultstring) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
         "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body><SOAP-ENV:Fault>"
         "<faultcode>SOAP-ENV:Server</faultcode><faultstring>" +
         faultstring + "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}
inline const std::string kSoapFault = SoapFault("Zaaktype onbekend");

inline TScript Script(int status, std::string body) { return ScriptAntwoord(status, std::move(body)); }

inline std::string Document(const std::string& actie, const std::string& module, const std::string& sleutel,
                            const std::string& extra = {}) {
  return "<bericht><document><actie>" + actie + "</actie><module>" + module + "</module><sleutel>" + sleutel +
         "</sleutel>" + extra + "</document></bericht>";
}

// The message element of a posted body ("zakLk02",
// "genereerZaakIdentificatie_Di02", ...).
inline std::string Berichtnaam(const std::string& body) {
  const std::size_t body_ = body.find("<soapenv:Body><ns:");
  if (body_ == std::string::npos) return "?";
  const std::size_t begin = body_ + 18;
  return body.substr(begin, body.find('>', begin) - begin);
}

// The berichtcode of an answer.
inline std::string Code(const std::string& antwoord) {
  const std::size_t b = antwoord.find("<stuf:berichtcode>");
  return b == std::string::npos ? "?" : antwoord.substr(b + 18, 4);
}

}  // namespace lumo_test
