// The namespace URIs of the standards the messages are written in, in one
// place for the answers, the outgoing messages, the service description and
// the reading of messages.
#pragma once

#include <string_view>

namespace StufNamespace {
inline constexpr std::string_view Soap11Envelope = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view Soap12Envelope = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr std::string_view Stuf0301 = "http://www.egem.nl/StUF/StUF0301";
inline constexpr std::string_view Stuf0300 = "http://www.egem.nl/StUF/StUF0300";
inline constexpr std::string_view Zkn0310 = "http://www.egem.nl/StUF/sector/zkn/0310";
inline constexpr std::string_view Zkn0300 = "http://www.egem.nl/StUF/sector/zkn/0300";
inline constexpr std::string_view Bg0310 = "http://www.egem.nl/StUF/sector/bg/0310";
inline constexpr std::string_view Lvo0305 = "http://www.egem.nl/StUF/sector/lvo/0305";
inline constexpr std::string_view XmlSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::string_view Wsdl11 = "http://schemas.xmlsoap.org/wsdl/";
inline constexpr std::string_view Wsdl11SoapBinding = "http://schemas.xmlsoap.org/wsdl/soap/";
inline constexpr std::string_view WsiConformanceClaim = "http://ws-i.org/schemas/conformanceClaim/";
inline constexpr std::string_view SoapOverHttp = "http://schemas.xmlsoap.org/soap/http";
inline constexpr std::string_view XmlSchema2001 = "http://www.w3.org/2001/XMLSchema";
}  // namespace StufNamespace
