// The web module's request road, driven through the module's entry point
// with a control block as the web server fills it and a fake worker.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "TempFolder.h"
#include "Configuratie.h"
#include "FakeControlBlock.h"
#include "Log.h"
#include "VerwerkSynchroneKennisgevingWorker.h"
#include "WebApplication.h"
#include "WebModule1.h"
#include "WorkerEntry.h"

// Both entry points are declared by hand with C linkage, so the linker looks for their unmangled
// names, as a host that loads the module by symbol name would.
extern "C" int GetExtensionVersion(TavaExtensionVersion* version);
extern "C" int TerminateExtension(uint32_t flags);

namespace {

// Most tests post here. The table below also sends the path in mixed case to show that matching it
// ignores case.
constexpr const char* ServicePath = "/soap/IVerwerkSynchroneKennisgevingService";

// Workers that answer "ANTWOORD:" and the request text, raise on "throw"
// and wait on "block" until the gate opens.
struct FakeWorkers {
  // Workers that exist now. The factory raises it, and the token that a worker carries lowers it
  // when the worker is destroyed, so 0 after a call proves that the worker was released.
  std::atomic<int> live{0};
  // Workers held at the gate. It is atomic because the test thread polls it without taking the
  // lock.
  std::atomic<int> waiting{0};
  std::mutex lock;
  std::vector<std::string> received;  // guarded by lock
  std::vector<std::string> contentTypes;  // guarded by lock
  // Used together with lock. Its condition is open, so a change of open needs the lock and then a
  // notify.
  std::condition_variable gate;
  bool open = true;  // guarded by lock

  // Both the factory and the workers it makes capture this, so the object must outlive them. The
  // one instance below has static storage for that reason.
  TWorkerFactory Factory() {
    return [this] {
      ++live;
      // A shared_ptr runs its deleter even when it holds a null pointer. Copies of the worker
      // share this token, so live drops once, when the last copy goes, and also when an exception
      // unwinds the call.
      std::shared_ptr<FakeWorkers> token(nullptr, [this](FakeWorkers*) { --live; });
      return [this, token](std::string_view text, std::string_view contentType,
                           std::string_view /*contentEncoding*/) -> std::string {
        {
          // The guard ends with this inner block, so the exceptions and the answer below leave
          // with the lock released.
          std::unique_lock guard(lock);
          received.emplace_back(text);
          contentTypes.emplace_back(contentType);
          if (text == "block") {
            // Raised under the lock before the wait, so a test that sees the count knows that the
            // worker has entered the call and holds its module.
            ++waiting;
            // The wait releases the lock while it sleeps, which lets the other workers record
            // their requests and reach the gate too. The predicate covers spurious wake-ups and a
            // gate that was opened before the wait began.
            gate.wait(guard, [this] { return open; });
            --waiting;
          }
        }
        // The text holds markup characters on purpose: the log must show them raw and the error
        // page must show them escaped.
        if (text == "throw") throw std::runtime_error("worker <failed> & gone");
        if (text == "afgebroken") {
          // As the worker ends a request: its line, then the exception.
          Log().Write(1, "TVerwerkSynchroneKennisgevingWorker", "Verzoek afgebroken met HTTP 500: worker <failed> & gone");
          throw EVerzoekAfgebroken("worker <failed> & gone");
        }
        return "ANTWOORD:" + std::string(text);
      };
    };
  }
  // Returns a copy taken under the lock, so a test can examine it while worker threads still add
  // to the original.
  std::vector<std::string> Received() {
    std::lock_guard guard(lock);
    return received;
  }
  std::vector<std::string> ContentTypes() {
    std::lock_guard guard(lock);
    return contentTypes;
  }
  // Empties the recordings and leaves live, waiting and the gate alone, so a worker that was not
  // released still shows in live.
  void Clear() {
    std::lock_guard guard(lock);
    received.clear();
    contentTypes.clear();
  }
};

FakeWorkers workers;
// Created when the environment starts and deleted when it ends, so it is valid during the tests
// but not during static initialisation.
TempFolder* folder = nullptr;

// The module's folder: TAVA.INI with the log at level 7, a web-services
// folder with the configured module file.
class HostEnvironment : public ::testing::Environment {
 public:
  // Runs once before the first test. The files are on disk before the configuration is pointed at
  // the folder, and the fake workers are installed before a request can ask for one.
  void SetUp() override {
    folder = new TempFolder();
    folder->Write("WebServices/Lm_RoreZUR_VSK.so", "module");
    // The log path is Path() followed directly by "tava.log", the same expression that LogText
    // reads. The two must change together.
    folder->Write("TAVA.INI",
                  "[TavaServer]\nTargetNameSpace=urn:proef\n[Log]\nLevel=7\nBestand=" + folder->Path() +
                      "tava.log\n[WebServices]\nZaak=1\n[Zaak]\nOmschrijving=Proef\nDll=Lm_RoreZUR_VSK.so\n");
    Configuratie().SetExePath(folder->Path());
    SetWorkerFactory(workers.Factory());
  }
  // The factory is withdrawn first, so no new fake worker can be made once the folder is being
  // removed.
  void TearDown() override {
    SetWorkerFactory(nullptr);
    delete folder;
  }
};
// Registered during static initialisation, before the tests are run. Google Test takes ownership
// of the environment and deletes it, so nothing here may delete it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

class WebModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { workers.Clear(); }
  // Returns the whole log, which keeps growing over the tests of a run. Tests therefore note its
  // size first and look at what was added after that offset.
  static std::string LogText() { return ReadFile(folder->Path() + "tava.log"); }
};

struct RoadCase {
  const char* name;
  const char* method;
  const char* path;
  const char* contentType;
  const char* body;
  int status;
  // An empty string stands for a response without a Content-Type header as well as for an empty
  // one, because FakeResponse::ContentType returns "" for both.
  const char* responseType;
  const char* answerPart;  // the response body starts with it
  bool toWorker;
};

class RoadTableTest : public WebModuleTest, public ::testing::WithParamInterface<RoadCase> {};

// One request per row, through the entry point. The result is HSE_STATUS_SUCCESS even for the row
// with status 500, since a complete error response was still delivered.
TEST_P(RoadTableTest, AnswersAsTheRoadSays) {
  const RoadCase& c = GetParam();
  const FakeResponse r = Call(Request(c.method, c.path, c.body, c.contentType));
  EXPECT_EQ(r.Result, static_cast<uint32_t>(HSE_STATUS_SUCCESS));
  EXPECT_EQ(r.Status, c.status);
  EXPECT_EQ(r.ContentType(), c.responseType);
  // substr stops at the end of the body, so a body shorter than the expected start fails the
  // comparison and does not throw. The body is printed on failure because the comparison covers
  // its beginning alone.
  EXPECT_EQ(r.Body.substr(0, std::string_view(c.answerPart).size()), c.answerPart) << r.Body;
  // SetUp cleared the recordings, so the count belongs to this one request: 1 if it went to the
  // worker, 0 if the module answered it itself.
  EXPECT_EQ(workers.Received().size(), c.toWorker ? 1u : 0u);
  // The worker learns the request's Content-Type: its charset can say how
  // the text is to be read.
  if (c.toWorker) {
    EXPECT_EQ(workers.ContentTypes(), std::vector<std::string>{c.contentType});
  }
}

// The rows show the order of the choices. A request with a body goes to the worker whatever its
// method or path, and three blanks count as a body. Without a body, a WSDL path gives the listing
// or a description, a GET on the service path gives the welcome text, an empty POST under /soap
// gives a SOAP fault, and the remaining rows give the service page. Worker answers and the welcome
// text carry the request's own Content-Type back.
const RoadCase roadCases[] = {
    {"PostToServicePath", "POST", ServicePath, "text/xml; charset=utf-8", "<a/>", 200, "text/xml; charset=utf-8",
     "ANTWOORD:<a/>", true},
    {"PostToWsdlPath", "POST", "/wsdl", "text/xml", "<a/>", 200, "text/xml", "ANTWOORD:<a/>", true},
    {"PostToRoot", "POST", "/", "application/soap+xml", "<a/>", 200, "application/soap+xml", "ANTWOORD:<a/>", true},
    {"GetWithBody", "GET", "/elders", "", "<a/>", 200, "", "ANTWOORD:<a/>", true},
    {"BlanksOnServicePath", "GET", ServicePath, "", "   ", 200, "", "ANTWOORD:   ", true},
    {"WelcomeAnyCase", "GET", "/SOAP/iverwerksynchronekennisgevingSERVICE", "", "", 200, "",
     "Welcome to ardvel webservices", false},
    {"WelcomeKeepsContentType", "GET", ServicePath, "text/plain", "", 200, "text/plain",
     "Welcome to ardvel webservices", false},
    {"EmptyPostUnderSoap", "POST", ServicePath, "text/xml", "", 500, "text/xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<SOAP-ENV:Envelope", false},
    {"WsdlListing", "GET", "/wsdl", "", "", 200, "text/html", "<html>", false},
    {"WsdlOfInterface", "GET", "/wsdl/IVerwerkSynchroneKennisgevingService", "", "", 200, "text/xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<definitions", false},
    {"WsdlAnyMethod", "PUT", "/WSDL/Iets", "", "", 200, "text/xml", "<?xml", false},
    {"ServicePageForRoot", "GET", "/", "", "", 200, "text/html", "<html>", false},
    {"ServicePageForOtherSoapGet", "GET", "/soap/iets", "", "", 200, "text/html", "<html>", false},
    {"ServicePageForHead", "HEAD", ServicePath, "", "", 200, "text/html", "<html>", false},
};
// The row's name becomes part of the test's name, so it must be unique and consist of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Road, RoadTableTest, ::testing::ValuesIn(roadCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(WebModuleTest, ServicePagesListTheInterfaceWithItsWsdlLink) {
  // The WSDL listing and the service page are separate pages, but both must hold the same link,
  // which starts with the module's script name.
  for (const char* path : {"/wsdl", "/"}) {
    const FakeResponse r = Call(Request("GET", path));
    EXPECT_NE(r.Body.find("<a href=\"/Lm_RoreZUR_VSK/wsdl/IVerwerkSynchroneKennisgevingService\">"), std::string::npos)
        << path;
  }
  // The namespace comes from TargetNameSpace in the TAVA.INI that the environment wrote.
  EXPECT_NE(Call(Request("GET", "/")).Body.find("urn:proef"), std::string::npos);
}

TEST_F(WebModuleTest, BodyReachesTheWorkerWholeThroughTheReadCallback) {
  // 204813 bytes, which is not a multiple of the part size or of the alphabet's length.
  std::string body(200 * 1024 + 13, '\0');
  // The letters repeat every 26 bytes and 777 is not a multiple of 26, so a part that is lost,
  // doubled or misplaced shifts the letters and the comparison fails.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  // Nothing, a beginning and the whole body are handed over in the block. With nothing ahead, the
  // callback has to be called at least 264 times, as 263 parts of 777 bytes give 204351.
  for (const std::size_t ahead : {std::size_t{0}, std::size_t{1000}, body.size()}) {
    // Needed in each round, since the recordings add up and the size check below expects exactly
    // one.
    workers.Clear();
    FakeRequest request = Request("POST", ServicePath, body);
    request.ReadAhead = ahead;
    request.Part = 777;
    const FakeResponse r = Call(request);
    ASSERT_EQ(r.Status, 200);
    const auto received = workers.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], body) << "read ahead " << ahead;
    // When the block already holds the whole body the callback must not be called at all, and
    // otherwise it must be called.
    EXPECT_EQ(r.Reads > 0, ahead < body.size());
  }
}

TEST_F(WebModuleTest, BodyThatStopsShortAbandonsTheRequest) {
  // The client went away mid-body; the body ended before its announced length.
  for (const bool gone : {true, false}) {
    FakeRequest request = Request("POST", ServicePath, std::string(5000, 'x'));
    request.ReadAhead = 100;
    request.ClientGone = gone;
    // A client that is gone fails the first read after 100 bytes. In the other round 6000 bytes
    // are announced, so after the 5000 real ones the callback succeeds with a size of 0, which
    // means the end of the body.
    request.Announced = gone ? 0 : 6000;
    const FakeResponse r = Call(request);
    EXPECT_EQ(r.Result, static_cast<uint32_t>(HSE_STATUS_ERROR)) << gone;
    // 0 is the initial value in FakeResponse, so it proves that SetStatus was not called: an
    // abandoned request gets no response, not even an error page.
    EXPECT_EQ(r.Status, 0) << gone;
    EXPECT_TRUE(workers.Received().empty()) << gone;
  }
}

TEST_F(WebModuleTest, EscapingExceptionGivesThe500PageAndFreesTheWorker) {
  // An exception the worker did not log is logged by the host; one that the
  // worker logged and raised on as a request aborted is not logged again.
  const struct {
    const char* body;
    // The line starts with the class that wrote it, which tells a line of the host from one of the
    // worker.
    const char* line;
  } cases[] = {
      {"throw", "TWebModule - Verzoek afgebroken met HTTP 500: worker <failed> & gone\r\n"},
      {"afgebroken", "TVerwerkSynchroneKennisgevingWorker - Verzoek afgebroken met HTTP 500: worker <failed> & gone\r\n"},
  };
  for (const auto& c : cases) {
    // The offset separates this round's log lines from those of earlier rounds and tests.
    const std::size_t before = LogText().size();
    const FakeResponse r = Call(Request("POST", ServicePath, c.body));
    // Its text is logged once, before the page goes out.
    const std::string logged = LogText().substr(before);
    EXPECT_NE(logged.find(c.line), std::string::npos) << c.body << ": " << logged;
    const std::size_t first = logged.find("Verzoek afgebroken met HTTP 500");
    // The second search starts one character past the first hit, so finding nothing proves that
    // the text was logged once.
    EXPECT_EQ(logged.find("Verzoek afgebroken met HTTP 500", first + 1), std::string::npos) << c.body << ": " << logged;
    EXPECT_EQ(r.Result, static_cast<uint32_t>(HSE_STATUS_SUCCESS));
    EXPECT_EQ(r.Status, 500);
    EXPECT_EQ(r.ContentType(), "text/html");
    EXPECT_NE(r.Body.find("Internal Server Error 500"), std::string::npos);
    // The page shows the exception's text escaped, while the log line above holds the same text
    // raw.
    EXPECT_NE(r.Body.find("worker &lt;failed&gt; &amp; gone"), std::string::npos) << r.Body;
    // The exception passed through the worker's call, and by the time the response is back the
    // worker has been destroyed.
    EXPECT_EQ(workers.live.load(), 0);
  }
}

TEST_F(WebModuleTest, LogsRequestAndResponseAtLevel7) {
  const std::size_t before = LogText().size();
  Call(Request("POST", "/x", "<vraag/>"));
  const std::string added = LogText().substr(before);
  // The exact order at level 7: request and response before the dispatch, then both again after
  // it, each as a heading followed by the text.
  const std::string lines[] = {
      "TWebModule - WebModuleBeforeDispatch: Request SOAP-service\r\n",
      "TWebModule - <vraag/>\r\n",
      "TWebModule - WebModuleBeforeDispatch: Response SOAP-service na aanpassing\r\n",
      "TWebModule - ANTWOORD:<vraag/>\r\n",
      "TWebModule - WebModuleAfterDispatch: Request SOAP-service\r\n",
      "TWebModule - <vraag/>\r\n",
      "TWebModule - WebModuleAfterDispatch: Response SOAP-service\r\n",
      "TWebModule - ANTWOORD:<vraag/>\r\n",
  };
  std::size_t at = 0;
  for (const std::string& line : lines) {
    // Each search starts where the previous hit ended. That enforces the order and makes the
    // second <vraag/> line match its own occurrence, not the first one again.
    at = added.find(line, at);
    ASSERT_NE(at, std::string::npos) << "missing in order: " << line << "\nlog:\n" << added;
    at += line.size();
  }
  // The last expected line must also end the log, so an extra line after it fails the test.
  EXPECT_EQ(at, added.size());

  // A request that goes on to the platform logs an empty response text in
  // the before-dispatch handler and the platform's page after it.
  const std::size_t second = LogText().size();
  Call(Request("GET", "/wsdl"));
  const std::string page = LogText().substr(second);
  EXPECT_NE(page.find("na aanpassing\r\n"), std::string::npos);
  // The request has no body, so its own text is empty too. Searching from the response heading
  // makes sure that the empty line found belongs to the response.
  EXPECT_NE(page.find("TWebModule - \r\n", page.find("na aanpassing")), std::string::npos);
  EXPECT_NE(page.find("WebModuleAfterDispatch: Response SOAP-service\r\n"), std::string::npos);
}

TEST_F(WebModuleTest, EmptySoapPostLogsTheInvokersResponse) {
  const std::size_t before = LogText().size();
  Call(Request("POST", ServicePath));
  const std::string added = LogText().substr(before);
  // An empty POST under /soap does not reach a worker. The SOAP invoker answers it with a Client
  // fault, and this heading shows that the invoker's own handler logged that answer.
  EXPECT_NE(added.find("TWebModule - HTTPSoapInvoker1AfterDispatchEvent: Response SOAP-service\r\n"),
            std::string::npos);
  EXPECT_NE(added.find("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode>"), std::string::npos);
}

TEST_F(WebModuleTest, MoreThan32BusyModulesAreRefused) {
  {
    // open is changed under the lock because waiting workers read it under the same lock. The gate
    // is closed before the first thread starts, or a worker could pass it.
    std::lock_guard guard(workers.lock);
    workers.open = false;
  }
  std::vector<std::thread> busy;
  for (int i = 0; i < TWebModulePool<TWebModule1>::MaxConnections; ++i) {
    // Each thread has its own connection and stays inside the entry point until the gate opens, so
    // it keeps one module of the pool occupied.
    busy.emplace_back([] { Call(Request("POST", ServicePath, "block")); });
  }
  while (workers.waiting.load() < TWebModulePool<TWebModule1>::MaxConnections) std::this_thread::yield();

  // This request would get the welcome text and needs no worker, yet it is refused: the limit
  // counts modules in use, whatever the request asks for.
  const FakeResponse refused = Call(Request("GET", ServicePath));
  EXPECT_EQ(refused.Status, 500);
  EXPECT_EQ(refused.Body, "Maximum number of concurrent connections exceeded.  Please try again later");

  {
    // The gate opens under the lock before the notify, so a worker that checks the predicate at
    // this moment cannot miss the change.
    std::lock_guard guard(workers.lock);
    workers.open = true;
  }
  workers.gate.notify_all();
  // Joining first guarantees that the calls have returned, so the checks below see the pool after
  // its modules came back.
  for (std::thread& t : busy) t.join();
  EXPECT_EQ(Call(Request("GET", ServicePath)).Status, 200);
  EXPECT_EQ(workers.live.load(), 0);
}

TEST_F(WebModuleTest, EntryPointsReportVersionAndTitle) {
  TavaExtensionVersion version{};
  ASSERT_EQ(GetExtensionVersion(&version), 1);
  EXPECT_EQ(version.dwExtensionVersion, 0x20001u);
  EXPECT_STREQ(version.lpszExtensionDesc, "host_WebModule1_test");
  EXPECT_EQ(TerminateExtension(0), 1);
  // Ending the extension must leave the pool usable, so a request after it is still answered as
  // usual.
  EXPECT_EQ(Call(Request("GET", ServicePath)).Status, 200);  // nothing was released
}

// Calls the module directly, without a control block, and compares the whole description byte for
// byte. Even a changed space or attribute order fails here.
TEST(WsdlTest, DescriptionAsBuiltForTheRequestsHost) {
  TWebModule1 module;
  TWebRequest request;
  request.Method = "GET";
  request.Host = "example.org:8080";
  request.PathInfo = "/wsdl/IVerwerkSynchroneKennisgevingService";
  TWebResponse response;
  module.DispatchRequest(request, response);
  EXPECT_EQ(module.BaseUrl(), "http://example.org:8080");
  EXPECT_EQ(response.Content,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
            "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:StUF=\"http://www.egem.nl/StUF/StUF0301\" "
            "xmlns:ZKN=\"http://www.egem.nl/StUF/sector/zkn/0310\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" "
            "xmlns:wsi=\"http://ws-i.org/schemas/conformanceClaim/\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
            "name=\"StUF-ZKN0310\" targetNamespace=\"http://www.egem.nl/StUF/sector/zkn/0310\"><types/>"
            "<message name=\"edcLk02\"><part name=\"body\" element=\"ZKN:edcLk02\"/></message>"
            "<message name=\"zakLk02\"><part name=\"body\" element=\"ZKN:zakLk02\"/></message>"
            "<message name=\"Bv02\"><part name=\"body\" element=\"StUF:Bv02Bericht\"/></message>"
            "<message name=\"Fo02\"><part name=\"body\" element=\"StUF:Fo02Bericht\"/></message>"
            "<portType name=\"VerwerkSynchroneKennisgeving\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
            "<operation name=\"zakLk02\"><input message=\"ZKN:zakLk02\"/><output message=\"StUF:Bv02\"/>"
            "<fault name=\"fout\" message=\"StUF:Fo02\"/></operation>"
            "<operation name=\"edcLk02\"><input message=\"ZKN:edcLk02\"/><output message=\"StUF:Bv02\"/>"
            "<fault name=\"fout\" message=\"StUF:Fo02\"/></operation></portType>"
            "<binding name=\"SOAPVerwerkSynchroneKennisgeving\" type=\"ZKN:VerwerkSynchroneKennisgeving\" "
            "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
            "<soap:binding style=\"document\" transport=\"http://schemas.xmlsoap.org/soap/http\"/>"
            "<operation name=\"zakLk02\"><soap:operation soapAction=\"http://www.egem.nl/StUF/sector/zkn/0310/zakLk02\"/>"
            "<input><soap:body use=\"literal\"/></input><output><soap:body use=\"literal\"/></output>"
            "<fault name=\"fout\"><soap:fault name=\"fout\" use=\"literal\"/></fault></operation>"
            "<operation name=\"edcLk02\"><soap:operation soapAction=\"http://www.egem.nl/StUF/sector/zkn/0310/edcLk02\"/>"
            "<input><soap:body use=\"literal\"/></input><output><soap:body use=\"literal\"/></output>"
            "<fault name=\"fout\"><soap:fault name=\"fout\" use=\"literal\"/></fault></operation></binding>"
            "<service name=\"VerwerkSynchroneKennisgeving\"><port name=\"VerwerkSynchroneKennisgeving\" "
            "binding=\"ZKN:SOAPVerwerkSynchroneKennisgeving\"><soap:address "
            "location=\"http://example.org:8080/Lm_RoreZUR_VSK/soap/IVerwerkSynchroneKennisgevingService\"/>"
            "</port></service></definitions>");
}

TEST(WsdlTest, OnlyTheLocationFollowsTheInterfaceNameAndHost) {
  TWebModule1 module;
  // One module serves all the requests here, so an answer must not keep anything of the host or
  // name of the request before it.
  auto wsdl = [&](const std::string& host, const std::string& name) {
    TWebRequest request;
    request.Method = "GET";
    request.Host = host;
    request.PathInfo = "/wsdl/" + name;
    TWebResponse response;
    module.DispatchRequest(request, response);
    return response.Content;
  };
  const std::string a = wsdl("a:1", "IVerwerkSynchroneKennisgevingService");
  const std::string b = wsdl("a:1", "Anders");
  // "/soap/" also occurs in the namespace URIs, so the last occurrence is taken, the one in the
  // location. Adding its 6 characters gives the position where the interface name starts.
  const std::size_t at = a.rfind("/soap/") + 6;
  EXPECT_EQ(a.substr(0, at), b.substr(0, at));
  // After the name the text is fixed again, so with the line above this shows that the name alone
  // differs.
  EXPECT_EQ(b.substr(at), "Anders\"/></port></service></definitions>");
  // Outside text is escaped and the whole text is UTF-8.
  const std::string odd = wsdl("h\"<\xE9", "N&\x80");
  EXPECT_NE(odd.find("location=\"http://h&quot;&lt;\xC3\xA9/Lm_RoreZUR_VSK/soap/N&amp;\xE2\x82\xAC\""),
            std::string::npos)
      << odd;
}


}  // namespace
