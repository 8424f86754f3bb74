/*
 * Takes one request through the module: a before-dispatch handler that may answer it at once, then
 * the SOAP dispatcher, the WSDL publisher or the service information page, and last the
 * after-dispatch handler. A request with a body goes to the worker in the first step, so the
 * components see only what is left. The constructor ties the components' events to the module and
 * loads the configuration. The before-dispatch handler sets FBaseUrl anew for each request, and
 * the WSDL built later in the same request relies on it.
 */
#include "WebModule1.h"

#include <memory>

#include "Configuratie.h"
#include "Log.h"
#include "ModulePath.h"
#include "Rtl.h"
#include "StufNamespaces.h"
#include "Tekenset.h"
#include "VerwerkSynchroneKennisgevingService.h"
#include "XmlParam.h"

namespace {

constexpr std::string_view Source = "TWebModule";
// The log's level must be at least this for message bodies to be written; LogBericht and
// HTTPSoapInvoker1AfterDispatchEvent both test against it.
constexpr int BerichtNiveau = 7;

// Writes, at the level of whole messages, a line that says what is logged
// and a line with the body as text of the log (read in its encoding, which
// its Content-Type may name). The log's threshold is read first, so that a
// request costs no lock on the shared log and no conversion when the
// messages are not logged.
void LogBericht(std::string_view wat, std::string_view inhoud, std::string_view contentType) {
  if (Log().Level() < BerichtNiveau) return;
  Log().Write(BerichtNiveau, Source, wat);
  Log().Write(BerichtNiveau, Source, InhoudAlsLogTekst(inhoud, contentType));
}

// Path info equal to prefix or continuing it after a "/" or any other
// character, without regard to case.
bool PathStartsWith(const std::string& path, std::string_view prefix) { return AnsiStartsText(prefix, path); }

// The interface name of a path info "/wsdl/NAME"; empty for "/wsdl" alone.
std::string WsdlInterfaceName(const std::string& path) {
  constexpr std::string_view Prefix = "/wsdl/";
  // The prefix has 6 characters, so "/wsdl/" itself yields no name, while "/WSDL/IFoo" gives
  // "IFoo". A path such as "/wsdlx" passes Matches but yields no name here, and so gets the
  // listing page.
  if (path.size() <= Prefix.size() || !AnsiStartsText(Prefix, path)) return {};
  return path.substr(Prefix.size());
}

}  // namespace

// --- components -------------------------------------------------------------

bool TWSDLHTMLPublish::Matches(const TWebRequest& request) { return PathStartsWith(request.PathInfo, "/wsdl"); }

// Without an interface name the answer is the listing page; with one, OnBeforePublishingWSDL
// supplies the description and its handled flag decides between that and a 404.
void TWSDLHTMLPublish::DispatchRequest(const TWebRequest& request, TWebResponse& response) const {
  const std::string intfName = WsdlInterfaceName(request.PathInfo);
  if (intfName.empty()) {
    response.ContentType = "text/html";
    response.Content = Page(request, false);
    return;
  }
  std::string wsdl;
  bool handled = false;
  // An empty std::function throws when called, hence the test; with no handler set, handled stays
  // false and the 404 below answers.
  if (OnBeforePublishingWSDL) OnBeforePublishingWSDL(intfName, wsdl, handled);
  if (!handled) {
    response.StatusCode = 404;
    response.ReasonString = "Not Found";
    response.ContentType = "text/html";
    // The name is cut from the request's path, so it is escaped before it becomes part of the
    // page.
    response.Content = "<html><body>No description for " + HtmlEscape(intfName) + "</body></html>";
    return;
  }
  response.ContentType = "text/xml";
  // BouwWsdl declares UTF-8 in the XML but gives its text in Windows-1252; the conversion here
  // makes the bytes agree with the declaration.
  response.Content = Windows1252NaarUtf8(wsdl);
}

void TWSDLHTMLPublish::ServiceInfo(const TWebRequest& request, TWebResponse& response) const {
  response.ContentType = "text/html";
  response.Content = Page(request, true);
}

// Builds both the listing and the service information page; serviceInfo changes the headings and
// adds the target namespace, the table of registered interfaces is the same.
std::string TWSDLHTMLPublish::Page(const TWebRequest& request, bool serviceInfo) const {
  const std::string title = HtmlEscape(ApplicationTitle());
  // The links start with the script name so that they lead back to this module: script
  // "/bin/x.dll" and interface "IFoo" give "/bin/x.dll/wsdl/IFoo", which WsdlInterfaceName takes
  // apart again.
  const std::string base = HtmlEscape(request.ScriptName);
  std::string page = "<html><head><title>" + title + (serviceInfo ? " - Service Info Page" : " - WSDL") +
                     "</title></head><body><h1>" + title +
                     (serviceInfo ? " - Service Info Page" : " - WebService Listing") + "</h1>";
  if (serviceInfo) {
    page += "<p>Target namespace: " + HtmlEscape(TargetNamespace) + "</p>";
  }
  page += "<table border=\"1\"><tr><th>Port type</th><th>Namespace URI</th><th>Documentation</th><th>WSDL</th></tr>";
  for (const TInvokableInterface& intf : InvRegistry()) {
    const std::string name = HtmlEscape(intf.Name);
    page += "<tr><td>" + name + "</td><td>" + HtmlEscape(RegistryNamespace(intf)) + "</td><td>" +
            HtmlEscape(intf.Documentation) + "</td><td><a href=\"" + base + "/wsdl/" + name + "\">" + name +
            "</a></td></tr>";
  }
  page += "</table></body></html>";
  return page;
}

bool THTTPSoapDispatcher::Matches(const TWebRequest& request) {
  return request.Method == "POST" && PathStartsWith(request.PathInfo, "/soap");
}

// Reached from TWebModule1 only by a POST with an empty body, since the before-dispatch handler
// claims the others. That is why the fault can say that the body is missing and blame the client.
void THTTPSoapDispatcher::DispatchRequest(const TWebRequest& request, TWebResponse& response) const {
  TVoskParser parser;
  parser.Parser().SetCrLfInAsString(false);
  parser.Parser().Encoding = "UTF-8";
  TXMLItem* root = parser.NewRoot("SOAP-ENV:Envelope");
  AddParam(root, "xmlns:SOAP-ENV", StufNamespace::Soap11Envelope);
  TXMLItem* fault = parser.AddItem(parser.AddItem(root, "SOAP-ENV:Body"), "SOAP-ENV:Fault");
  parser.AddValue(fault, "faultcode", "SOAP-ENV:Client");
  parser.AddValue(fault, "faultstring",
                  "No operation to invoke for " + request.PathInfo + ": the request has no body");
  TMemoryStream stream(Windows1252NaarUtf8(parser.GetXML()));
  // The handler runs before the content is taken from the stream, and the operation name is empty
  // because no operation was invoked.
  if (AfterDispatchEvent) AfterDispatchEvent("", stream);
  // SOAP 1.1 over HTTP sends a fault with status 500, also when its code blames the client.
  response.StatusCode = 500;
  response.ReasonString = "Internal Server Error";
  response.ContentType = "text/xml";
  response.Content = stream.DataString();
}

// --- the web module ----------------------------------------------------------

TWebModule1::TWebModule1() {
  // The handlers hold a plain pointer to this module. That holds because the module cannot be
  // copied and the components are its own members, so they do not outlive it.
  HTTPSoapDispatcher1.AfterDispatchEvent = [this](const std::string& methodName, TStream& response) {
    HTTPSoapInvoker1AfterDispatchEvent(methodName, response);
  };
  WSDLHTMLPublish1.OnBeforePublishingWSDL = [this](const std::string& intfName, std::string& wsdl, bool& handled) {
    WSDLHTMLPublish1BeforePublishingWSDL(intfName, wsdl, handled);
  };
  WebModuleCreate();
}

std::shared_ptr<const TtpvConfiguratie> TWebModule1::LaadConfiguratie() {
  // On failure the log keeps the file and level it had.
  if (!Configuratie().Load("TAVA.INI")) return nullptr;
  std::shared_ptr<const TtpvConfiguratie> configuratie = Configuratie().Snapshot();
  Log().Open(configuratie->LogBestand, configuratie->LogLevel);
  return configuratie;
}

void TWebModule1::WebModuleCreate() {
  const std::shared_ptr<const TtpvConfiguratie> configuratie = LaadConfiguratie();
  // A missing configuration does not stop the making of the module: it still serves requests, with
  // an empty TargetNamespace on its information page.
  if (configuratie == nullptr) return;
  FBaseUrl.clear();
  WSDLHTMLPublish1.TargetNamespace = configuratie->TargetNameSpace;
}

// The first road that fits answers. A GET under "/soap" other than the welcome path fits neither
// component and ends at the information page. An exception on the way skips the after-dispatch
// handler.
void TWebModule1::DispatchRequest(TWebRequest& request, TWebResponse& response) {
  bool handled = false;
  WebModuleBeforeDispatch(request, response, handled);
  if (!handled) {
    if (THTTPSoapDispatcher::Matches(request)) {
      HTTPSoapDispatcher1.DispatchRequest(request, response);
      handled = true;
    } else if (TWSDLHTMLPublish::Matches(request)) {
      WSDLHTMLPublish1.DispatchRequest(request, response);
      handled = true;
    } else {
      WebModule1DefaultHandlerAction(request, response, handled);
    }
  }
  // Also runs for what the before-dispatch handler answered itself, so those answers are logged
  // twice when messages are logged.
  if (handled) WebModuleAfterDispatch(request, response, handled);
}

void TWebModule1::WebModuleBeforeDispatch(TWebRequest& request, TWebResponse& response, bool& handled) {
  LogBericht("WebModuleBeforeDispatch: Request SOAP-service", request.Content, request.ContentType);
  // Set before any component runs, because BouwService puts it in the service address; a pooled
  // module would otherwise carry over the host of its previous request.
  FBaseUrl = "http://" + request.Host;
  // The whole path must match, so the welcome path with a trailing "/" falls through to the
  // information page. A GET with a body is no welcome request and goes to the worker.
  if (request.Content.empty() && request.Method == "GET" && AnsiSameText(request.PathInfo, ServicePath)) {
    handled = true;
    response.StatusCode = 200;
    response.ContentType = request.ContentType;
    response.Content = std::string(WelcomeText);
  } else if (!request.Content.empty()) {
    handled = true;
    response.StatusCode = 200;
    std::string charset;
    // Must come before the content type is made, as the worker's answer fills charset.
    response.Content = VerwerkVerzoek(request, &charset);
    response.ContentType = AntwoordContentType(request.ContentType, charset);
  }
  // When nothing is handled yet there is no response to show, so an empty text is logged.
  LogBericht("WebModuleBeforeDispatch: Response SOAP-service na aanpassing",
             handled ? std::string_view(response.Content) : std::string_view(), response.ContentType);
}

void TWebModule1::WebModuleAfterDispatch(TWebRequest& request, TWebResponse& response, bool& /*handled*/) {
  LogBericht("WebModuleAfterDispatch: Request SOAP-service", request.Content, request.ContentType);
  LogBericht("WebModuleAfterDispatch: Response SOAP-service", response.Content, response.ContentType);
}

void TWebModule1::WebModule1DefaultHandlerAction(TWebRequest& request, TWebResponse& response, bool& handled) {
  WSDLHTMLPublish1.ServiceInfo(request, response);
  handled = true;
}

void TWebModule1::HTTPSoapInvoker1AfterDispatchEvent(const std::string& /*methodName*/, TStream& response) {
  // Tested here as well as in LogBericht, because the stream would otherwise be copied to a string
  // before LogBericht could decline it.
  if (Log().Level() < BerichtNiveau) return;
  LogBericht("HTTPSoapInvoker1AfterDispatchEvent: Response SOAP-service", StreamNaarTekst(response), "text/xml");
}

void TWebModule1::WSDLHTMLPublish1BeforePublishingWSDL(const std::string& intfName, std::string& wsdl,
                                                       bool& handled) {
  wsdl = BouwWsdl(intfName);
  // Set whatever the name is; the publisher's 404 is therefore not reached through this handler.
  handled = true;
}

// Each call makes its own service object, so nothing of it is carried to the next request of a
// pooled module.
std::string TWebModule1::VerwerkVerzoek(const TWebRequest& request, std::string* answerCharset) {
  // Freed in every case, also when the worker raises.
  const auto service = std::make_unique<TVerwerkSynchroneKennisgevingService>();
  std::string answer;
  service->VerwerkBericht(request.Content, request.ContentType, request.ContentEncoding, answer, answerCharset);
  return answer;
}

std::string TWebModule1::AntwoordContentType(std::string_view requestType, std::string_view charset) {
  // With charset "utf-8", "text/xml; charset=iso-8859-1" becomes "text/xml; charset=utf-8"; with
  // an empty charset it is returned unchanged.
  if (charset.empty()) return std::string(requestType);
  // The request's other parameters (its own charset among them) say nothing
  // of the answer.
  const std::string_view mediaType = TrimView(requestType.substr(0, requestType.find(';')));
  // A type such as "; charset=x" has no media type to build on and gives an empty result.
  if (mediaType.empty()) return {};
  return std::string(mediaType) + "; charset=" + std::string(charset);
}

std::string TWebModule1::StreamNaarTekst(TStream& stream) {
  const std::int64_t size = stream.Size();
  std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  // The position is moved to the start and not put back afterwards.
  stream.SetPosition(0);
  std::size_t done = 0;
  while (done < text.size()) {
    const std::size_t n = stream.Read(text.data() + done, text.size() - done);
    // A read may give fewer bytes than asked, so the loop goes on until the text is full or a read
    // gives nothing. With size 10 and reads of 6 and 0 bytes, the resize below leaves 6.
    if (n == 0) break;
    done += n;
  }
  text.resize(done);
  return text;
}
