// The namespace URIs of the standards the service speaks, as the standards
// publish them.
#pragma once

#include <string_view>

namespace StufNamespaces {
inline constexpr std::string_view Soap11Envelope = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view StUF0301 = "http://www.egem.nl/StUF/StUF0301";
inline constexpr std::string_view ZKN0310 = "http://www.egem.nl/StUF/sector/zkn/0310";
inline constexpr std::string_view Wsdl11 = "http://schemas.xmlsoap.org/wsdl/";
inline constexpr std::string_view Wsdl11Soap = "http://schemas.xmlsoap.org/wsdl/soap/";
inline constexpr std::string_view SoapOverHttp = "http://schemas.xmlsoap.org/soap/http";
inline constexpr std::string_view WsiConformanceClaim = "http://ws-i.org/schemas/conformanceClaim/";
inline constexpr std::string_view XmlSchema2001 = "http://www.w3.org/2001/XMLSchema";
}  // namespace StufNamespaces
