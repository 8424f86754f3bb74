// The web module: the request road of the service. Its before-dispatch
// handler answers the welcome GET and claims every request with a body for
// the worker; what it leaves goes on to the module's components: the SOAP
// dispatcher (POST under "/soap"), the WSDL publisher ("/wsdl", which
// publishes the hand-built service description) and the default action (the
// service information page).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Configuratie.h"
#include "Stream.h"
#include "VoskParser.h"
#include "WebApplication.h"

// The WSDL publisher: the list of registered interfaces under "/wsdl", a
// description under "/wsdl/" and an interface name, and the service
// information page.
class TWSDLHTMLPublish {
 public:
  // (IntfName, WSDL, Handled): gives the description to publish.
  using TBeforePublishingWSDL = std::function<void(const std::string&, std::string&, bool&)>;

  std::string TargetNamespace;
  TBeforePublishingWSDL OnBeforePublishingWSDL;

  // Path info "/wsdl..." (without regard to case).
  static bool Matches(const TWebRequest& request);
  void DispatchRequest(const TWebRequest& request, TWebResponse& response) const;
  void ServiceInfo(const TWebRequest& request, TWebResponse& response) const;

 private:
  std::string Page(const TWebRequest& request, bool serviceInfo) const;
};

// The SOAP dispatcher: a POST under "/soap" goes to the invoker. The service
// interface has no operations, so every call ends in a SOAP fault.
class THTTPSoapDispatcher {
 public:
  // (operation name, response stream): after the invoker has answered.
  using TAfterDispatchEvent = std::function<void(const std::string&, TStream&)>;
  TAfterDispatchEvent AfterDispatchEvent;

  static bool Matches(const TWebRequest& request);
  void DispatchRequest(const TWebRequest& request, TWebResponse& response) const;
};

class TWebModule1 {
 public:
  // Makes the module's components and runs WebModuleCreate.
  TWebModule1();
  TWebModule1(const TWebModule1&) = delete;
  TWebModule1& operator=(const TWebModule1&) = delete;

  // The whole road of one request: before-dispatch handler, components,
  // default action, after-dispatch handler. Exceptions pass on.
  void DispatchRequest(TWebRequest& request, TWebResponse& response);

  void WebModuleCreate();
  // Loads "TAVA.INI" and applies its log file and level to the process's
  // log: what every module instance does when it is made, and the library
  // once when the web server loads it, so that a log that cannot be opened
  // is said at start. Null when "TAVA.INI" cannot be loaded.
  static std::shared_ptr<const TtpvConfiguratie> LaadConfiguratie();
  void WebModuleBeforeDispatch(TWebRequest& request, TWebResponse& response, bool& handled);
  void WebModuleAfterDispatch(TWebRequest& request, TWebResponse& response, bool& handled);
  void WebModule1DefaultHandlerAction(TWebRequest& request, TWebResponse& response, bool& handled);
  void HTTPSoapInvoker1AfterDispatchEvent(const std::string& methodName, TStream& response);
  void WSDLHTMLPublish1BeforePublishingWSDL(const std::string& intfName, std::string& wsdl, bool& handled);

  // The worker's answer to the request's body; answerCharset, when given,
  // gets the encoding the answer is written in (empty when the worker does
  // not say).
  std::string VerwerkVerzoek(const TWebRequest& request, std::string* answerCharset = nullptr);
  // The Content-Type of an answer written in charset to a request of
  // requestType: the request's media type with charset as its charset
  // parameter, so that the header names the encoding the XML declaration
  // names. The request's own type when charset is empty; empty when the
  // request named none.
  static std::string AntwoordContentType(std::string_view requestType, std::string_view charset);
  // The whole stream, from its start, as text.
  static std::string StreamNaarTekst(TStream& stream);

  // The service description for an interface name.
  std::string BouwWsdl(const std::string& intfName);

  const std::string& BaseUrl() const { return FBaseUrl; }
  const std::string& TargetNamespace() const { return WSDLHTMLPublish1.TargetNamespace; }

  // The path of the welcome GET, compared without regard to case.
  static constexpr std::string_view ServicePath = "/soap/iverwerksynchronekennisgevingservice";
  static constexpr std::string_view WelcomeText = "Welcome to ardvel webservices";

 private:
  void BouwPortType(TVoskParser& parser, TXMLItem* root);
  void BouwBinding(TVoskParser& parser, TXMLItem* root);
  void BouwBindingOperatie(TVoskParser& parser, TXMLItem* binding, const std::string& naam);
  void BouwService(TVoskParser& parser, TXMLItem* root, const std::string& intfName);

  std::string FBaseUrl;
  THTTPSoapDispatcher HTTPSoapDispatcher1;
  TWSDLHTMLPublish WSDLHTMLPublish1;
};
