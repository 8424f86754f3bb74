// The service description the WSDL publisher gives out: the messages, the
// port type and SOAP binding of the two notifications, and the service's
// address under the module's name.
#include "StufNamespaces.h"
#include "VoskParser.h"
#include "WebModule1.h"
#include "XmlParam.h"

namespace {

// The path segment before "/soap/" in the published address. It is fixed here and does not follow
// the request's ScriptName, so a module served under another name needs it changed.
constexpr std::string_view ModuleNaam = "Lm_RoreZUR_VSK";

}  // namespace

// Builds the description afresh for each call, its parts in the order of the WSDL 1.1 grammar:
// types, messages, port type, binding, service. Only the service's address depends on intfName and
// on FBaseUrl, which the before-dispatch handler must have set.
std::string TWebModule1::BouwWsdl(const std::string& intfName) {
  namespace ns = StufNamespace;
  TVoskParser parser;
  parser.Parser().SetCrLfInAsString(false);
  parser.Parser().Encoding = "UTF-8";
  TXMLItem* root = parser.NewRoot("definitions");
  // The default namespace is WSDL's own, so the elements added below without a prefix belong to
  // WSDL.
  AddParam(root, "xmlns", ns::Wsdl11);
  AddParam(root, "xmlns:StUF", ns::Stuf0301);
  AddParam(root, "xmlns:ZKN", ns::Zkn0310);
  AddParam(root, "xmlns:soap", ns::Wsdl11SoapBinding);
  AddParam(root, "xmlns:wsi", ns::WsiConformanceClaim);
  AddParam(root, "xmlns:xs", ns::XmlSchema2001);
  AddParam(root, "name", "StUF-ZKN0310");
  // The same namespace as the prefix ZKN, so the binding and the service can refer to names
  // defined here as "ZKN:" and the name.
  AddParam(root, "targetNamespace", ns::Zkn0310);

  parser.AddItem(root, "types");
  const std::pair<std::string_view, std::string_view> messages[] = {
      {"edcLk02", "ZKN:edcLk02"}, {"zakLk02", "ZKN:zakLk02"}, {"Bv02", "StUF:Bv02Bericht"}, {"Fo02", "StUF:Fo02Bericht"}};
  // Each message gets a single part that refers to an element and not to a type, as the document
  // style with literal use in the binding requires.
  for (const auto& [name, element] : messages) {
    TXMLItem* message = parser.AddItem(root, "message");
    AddParam(message, "name", name);
    TXMLItem* part = parser.AddItem(message, "part");
    AddParam(part, "name", "body");
    AddParam(part, "element", element);
  }

  BouwPortType(parser, root);
  BouwBinding(parser, root);
  BouwService(parser, root, intfName);
  return parser.GetXML();
}

void TWebModule1::BouwPortType(TVoskParser& parser, TXMLItem* root) {
  TXMLItem* portType = parser.AddItem(root, "portType");
  AddParam(portType, "name", "VerwerkSynchroneKennisgeving");
  AddParam(portType, "xmlns:soap", StufNamespace::Wsdl11SoapBinding);
  // BouwBinding names the same two operations; one added here needs a message in BouwWsdl and a
  // call there too.
  for (const std::string_view naam : {"zakLk02", "edcLk02"}) {
    TXMLItem* operation = parser.AddItem(portType, "operation");
    AddParam(operation, "name", naam);
    AddParam(parser.AddItem(operation, "input"), "message", "ZKN:" + std::string(naam));
    AddParam(parser.AddItem(operation, "output"), "message", "StUF:Bv02");
    TXMLItem* fault = parser.AddItem(operation, "fault");
    AddParam(fault, "name", "fout");
    AddParam(fault, "message", "StUF:Fo02");
  }
}

void TWebModule1::BouwBinding(TVoskParser& parser, TXMLItem* root) {
  TXMLItem* binding = parser.AddItem(root, "binding");
  AddParam(binding, "name", "SOAPVerwerkSynchroneKennisgeving");
  // Must name the port type exactly as BouwPortType does, as the binding's own name must match the
  // one in BouwService.
  AddParam(binding, "type", "ZKN:VerwerkSynchroneKennisgeving");
  AddParam(binding, "xmlns:soap", StufNamespace::Wsdl11SoapBinding);
  TXMLItem* soapBinding = parser.AddItem(binding, "soap:binding");
  AddParam(soapBinding, "style", "document");
  AddParam(soapBinding, "transport", StufNamespace::SoapOverHttp);
  BouwBindingOperatie(parser, binding, "zakLk02");
  BouwBindingOperatie(parser, binding, "edcLk02");
}

// Describes how one operation travels over SOAP. Its name and the fault name "fout" must equal
// those in the port type, for WSDL matches the two by name.
void TWebModule1::BouwBindingOperatie(TVoskParser& parser, TXMLItem* binding, const std::string& naam) {
  TXMLItem* operation = parser.AddItem(binding, "operation");
  AddParam(operation, "name", naam);
  // The action is the ZKN namespace, a "/" and the operation, so for zakLk02 it ends in
  // "/zakLk02".
  AddParam(parser.AddItem(operation, "soap:operation"), "soapAction",
           std::string(StufNamespace::Zkn0310) + "/" + naam);
  AddParam(parser.AddItem(parser.AddItem(operation, "input"), "soap:body"), "use", "literal");
  AddParam(parser.AddItem(parser.AddItem(operation, "output"), "soap:body"), "use", "literal");
  TXMLItem* fault = parser.AddItem(operation, "fault");
  AddParam(fault, "name", "fout");
  TXMLItem* soapFault = parser.AddItem(fault, "soap:fault");
  // WSDL 1.1 wants the name on soap:fault to repeat that of the fault around it.
  AddParam(soapFault, "name", "fout");
  AddParam(soapFault, "use", "literal");
}

void TWebModule1::BouwService(TVoskParser& parser, TXMLItem* root, const std::string& intfName) {
  TXMLItem* service = parser.AddItem(root, "service");
  AddParam(service, "name", "VerwerkSynchroneKennisgeving");
  TXMLItem* port = parser.AddItem(service, "port");
  AddParam(port, "name", "VerwerkSynchroneKennisgeving");
  AddParam(port, "binding", "ZKN:SOAPVerwerkSynchroneKennisgeving");
  // For interface "IFoo" the address is FBaseUrl followed by "/Lm_RoreZUR_VSK/soap/IFoo". The name
  // is taken as the caller wrote it in the path, letter case included.
  AddParam(parser.AddItem(port, "soap:address"), "location",
           FBaseUrl + "/" + std::string(ModuleNaam) + "/soap/" + intfName);
}
