// The installed web server end to end: the build installed into a temporary
// folder, tavaserver started there on a free loopback port, and HTTP spoken
// to it. Besides the real module the web-services folder holds a copy of it
// under another name and two copies of a module with a fake worker.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <thread>

#include "ServerProcess.h"
#include "TavaIni.h"

namespace {

constexpr const char* ServicePath = "/soap/IVerwerkSynchroneKennisgevingService";
constexpr std::size_t BodyCap = 8 * 1024 * 1024;

std::string Fnv(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return "len=" + std::to_string(text.size()) + " fnv=" + hex;
}

// A POST of body in chunks of 70000 bytes.
std::string ChunkedPost(const std::string& target, const std::string& body) {
  std::string request = "POST " + target + " HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (std::size_t at = 0; at < body.size(); at += 70000) {
    const std::string part = body.substr(at, 70000);
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    request += size + part + "\r\n";
  }
  return request + "0\r\n\r\n";
}

// The settings of the suite's servers, with the body time given: one that a
// loaded machine meets, or a short one for the tests of the body time.
TTavaIni SuiteIni(const std::string& dir, int bodyTimeout) {
  TTavaIni ini;
  ini.Server = {"ListenAddress=127.0.0.1", "Port=0", "MaxBodySize=" + std::to_string(BodyCap),
                "BodyTimeout=" + std::to_string(bodyTimeout)};
  ini.Log = {"Level=4", "Bestand=" + dir + "tava.log"};
  TWebService zaak;
  zaak.Omschrijving = "Proef";
  zaak.Dll = "Lm_RoreZUR_VSK.so";
  ini.Diensten.emplace_back("Zaak", zaak);
  return ini;
}

// The folder of a server with a body time of the seconds given, which loads
// the suite's modules: 2 seconds for the tests of the body time, 6 for a test
// that needs room on either side of it.
std::string BodyTimeFolder(int seconds) { return "body-time-" + std::to_string(seconds) + "s/"; }

class TavaServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_.Start({}, [](const std::string& dir) {
      namespace fs = std::filesystem;
      fs::copy_file(dir + "WebServices/Lm_RoreZUR_VSK.so", dir + "WebServices/Lm_Kopie.so");
      fs::copy_file(FAKE_MODULE, dir + "WebServices/Lm_Proef.so");
      fs::copy_file(FAKE_MODULE, dir + "WebServices/Lm_Proef2.so");
      fs::copy_file(BODY_MODULE, dir + "WebServices/Lm_Body.so");
      fs::remove(dir + "TAVA.INI");
      SuiteIni(dir, 120).Schrijf(dir);
      // The server reads its settings in its own folder.
      for (const int seconds : {2, 6}) {
        const std::string shortDir = dir + BodyTimeFolder(seconds);
        fs::create_directory(shortDir);
        fs::copy_file(dir + "tavaserver", shortDir + "tavaserver");
        SuiteIni(shortDir, seconds).Schrijf(shortDir);
      }
    });
  }
  static void TearDownTestSuite() { server_.Stop(); }

  // A second server on the suite's modules with a body time of 2 seconds
  // (or the seconds given: 2 or 6).
  static std::unique_ptr<ServerProcess> ShortBodyTimeServer(std::vector<std::string> flags = {}, int seconds = 2) {
    flags.insert(flags.begin(), {"--web-services", server_.Dir() + "WebServices"});
    return std::make_unique<ServerProcess>(server_.Dir() + BodyTimeFolder(seconds), flags);
  }

  static HttpAnswer Send(const std::string& method, const std::string& target, const std::string& body = {},
                         const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    return HttpClient(server_.Port()).Send(method, target, body, headers);
  }
  static int ProefCount(const std::string& module = "Lm_Proef") {
    return std::stoi(Send("POST", "/" + module + "/x", "count").Body);
  }

  static inline TInstalledServer server_;
};

TEST_F(TavaServerTest, InstallLaysOutTheWorkingFolder) {
  const std::string& dir = server_.Dir();
  for (const char* file : {"tavaserver", "tava-encipher", "WebServices/Lm_RoreZUR_VSK.so", "TAVA.INI.example"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + file)) << file;
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir + "SelfSignedCertificaat"));
  EXPECT_NE(ReadFile(dir + "TAVA.INI.example").find("[TavaServer]"), std::string::npos);
}

struct RoadRow {
  const char* method;
  const char* target;
  const char* body;
  const char* host;
  int status;
  const char* contentType;
  const char* answerHolds;
};

TEST_F(TavaServerTest, RoadTableRowByRow) {
  const RoadRow rows[] = {
      {"GET", "/Lm_RoreZUR_VSK/SOAP/IVerwerkSynchroneKennisgevingService", "", "", 200, "",
       "Welcome to ardvel webservices"},
      {"GET", "/lm_rorezur_vsk/soap/iverwerksynchronekennisgevingservice?x=1", "", "", 200, "",
       "Welcome to ardvel webservices"},
      {"POST", "/Lm_RoreZUR_VSK/soap/IVerwerkSynchroneKennisgevingService", "<a/>", "", 200, "text/xml; charset=ISO-8859-1",
       "<stuf:berichtcode>Fo02</stuf:berichtcode>"},
      {"POST", "/Lm_RoreZUR_VSK/wsdl", "<a/>", "", 200, "text/xml; charset=ISO-8859-1", "<stuf:Fo02Bericht>"},
      {"GET", "/Lm_RoreZUR_VSK/", "   ", "", 200, "text/xml; charset=ISO-8859-1", "<stuf:Fo02Bericht>"},
      {"POST", "/Lm_RoreZUR_VSK/soap/IVerwerkSynchroneKennisgevingService", "", "", 500, "text/xml",
       "<SOAP-ENV:Fault>"},
      {"GET", "/Lm_RoreZUR_VSK/wsdl", "", "", 200, "text/html",
       "href=\"/Lm_RoreZUR_VSK/wsdl/IVerwerkSynchroneKennisgevingService\""},
      {"GET", "/Lm_RoreZUR_VSK/wsdl/IVerwerkSynchroneKennisgevingService", "", "proef.example:8443", 200, "text/xml",
       "location=\"http://proef.example:8443/Lm_RoreZUR_VSK/soap/IVerwerkSynchroneKennisgevingService\""},
      {"GET", "/Lm_RoreZUR_VSK/soap/Anders", "", "", 200, "text/html", "Service Info Page"},
      {"GET", "/Lm_RoreZUR_VSK", "", "", 200, "text/html", "Service Info Page"},
      {"POST", "/Lm_Proef/soap", "throw", "", 500, "text/html", "Internal Server Error 500"},
      {"GET", "/Onbekend/soap", "", "", 404, "text/plain", "Not Found"},
  };
  for (const RoadRow& row : rows) {
    std::vector<std::pair<std::string, std::string>> headers;
    if (*row.host != '\0') headers.emplace_back("Host", row.host);
    if (*row.body != '\0') headers.emplace_back("Content-Type", "text/xml");
    const HttpAnswer answer = Send(row.method, row.target, row.body, headers);
    EXPECT_EQ(answer.Status, row.status) << row.method << " " << row.target;
    EXPECT_EQ(answer.ContentType, row.contentType) << row.method << " " << row.target;
    EXPECT_NE(answer.Body.find(row.answerHolds), std::string::npos) << row.method << " " << row.target << "\n"
                                                                   << answer.Body;
  }
}

TEST_F(TavaServerTest, BodyReachesTheWorkerWhole) {
  std::string big(5 * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131) % 251);
  EXPECT_EQ(Send("POST", "/Lm_Proef/x", big).Body, Fnv(big));

  // A body of unknown length, in chunks.
  const std::string chunked(300 * 1000, 'k');
  HttpClient client(server_.Port());
  client.SendRaw(ChunkedPost("/Lm_Proef/x", chunked));
  EXPECT_EQ(client.Read().Body, Fnv(chunked));
}

TEST_F(TavaServerTest, TheModuleGetsTheWholeBodyAndItsEnd) {
  // Of any size and coding, the body is all in the block; asked for more,
  // the read callback gives the end of the body.
  EXPECT_EQ(Send("POST", "/Lm_Body/x", "abc").Body, "total=3 available=3 read=1 size=0");
  EXPECT_EQ(Send("POST", "/Lm_Body/x", std::string(300000, 'b')).Body,
            "total=300000 available=300000 read=1 size=0");
  EXPECT_EQ(Send("GET", "/Lm_Body/x").Body, "total=0 available=0 read=1 size=0");
  HttpClient client(server_.Port());
  client.SendRaw("POST /Lm_Body/x HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n"
                 "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
  EXPECT_EQ(client.Read().Body, "total=5 available=5 read=1 size=0");
}

TEST_F(TavaServerTest, AtMost32RequestsInAModule) {
  constexpr int Clients = 40;
  // The calls in the module hold their places until the release is there.
  const std::string release = server_.Dir() + "release-32";
  std::atomic<int> answered{0}, refused{0}, other{0};
  std::latch ready(Clients);
  std::vector<std::thread> threads;
  for (int i = 0; i < Clients; ++i) {
    threads.emplace_back([&] {
      HttpClient client(server_.Port());
      ready.arrive_and_wait();
      const HttpAnswer answer = client.Send("POST", "/Lm_Proef/x", "hold:" + release);
      if (answer.Status == 200 && answer.Body == "ok") {
        ++answered;
      } else if (answer.Status == 500 &&
                 answer.Body == "Maximum number of concurrent connections exceeded.  Please try again later") {
        ++refused;
      } else {
        ++other;
      }
    });
  }
  // Released once all but those in the module have had their answer.
  for (int i = 0; i < 12000 && refused + other < Clients - 32; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ofstream(release).close();
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(answered.load(), 32);
  EXPECT_EQ(refused.load(), 8);
  EXPECT_EQ(other.load(), 0);
  // The places are free again, and the other modules were never full.
  EXPECT_EQ(Send("POST", "/Lm_Proef/x", "slow:1").Body, "ok");
}

TEST_F(TavaServerTest, BodyOverTheCapGets413BeforeTheModuleSeesIt) {
  const int before = ProefCount();
  {
    HttpClient client(server_.Port());
    // The client sends part of its body before it reads the answer.
    client.SendRaw("POST /Lm_Proef/x HTTP/1.1\r\nHost: a\r\nContent-Length: " + std::to_string(BodyCap + 1) +
                   "\r\n\r\n" + std::string(1024 * 1024, 'b'));
    EXPECT_EQ(client.Read().Status, 413);
    EXPECT_TRUE(client.ClosedByServer());
  }
  {
    HttpClient client(server_.Port());
    client.SendRaw("POST /Lm_Proef/x HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n");
    // A first chunk within the cap, then one that would take the whole body
    // past it: refused on its size line, without the time of sending it.
    const std::string chunk(1024 * 1024, 'c');
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    client.SendRaw(size + chunk + "\r\n");
    std::snprintf(size, sizeof size, "%zx\r\n", BodyCap - chunk.size() + 1);
    try {
      client.SendRaw(size + chunk);
    } catch (const std::exception&) {
      // The server may close while the rest is still being sent.
    }
    EXPECT_EQ(client.Read().Status, 413);
  }
  EXPECT_EQ(ProefCount(), before + 1);  // only the count itself reached the worker
}

// The bodies of a second server on the suite's modules share this many bytes.
constexpr std::size_t MemoryOfBodies = 1000 * 1000;

TEST_F(TavaServerTest, BodyLargerThanTheMemoryOfBodiesGets503AtOnce) {
  ServerProcess bounded(server_.Dir(), {"--max-body-memory", std::to_string(MemoryOfBodies)});
  auto count = [&] { return std::stoi(HttpClient(bounded.Port()).Send("POST", "/Lm_Proef/x", "count").Body); };
  const int before = count();
  const std::string over(MemoryOfBodies + 1, 'o');
  const std::string requests[] = {
      "POST /Lm_Proef/x HTTP/1.1\r\nHost: a\r\nContent-Length: " + std::to_string(over.size()) + "\r\n\r\n" + over,
      ChunkedPost("/Lm_Proef/x", over),
  };
  for (const std::string& request : requests) {
    HttpClient client(bounded.Port());
    try {
      client.SendRaw(request);
    } catch (const std::exception&) {
      // The server may close while the rest is still being sent.
    }
    const HttpAnswer answer = client.Read();
    EXPECT_EQ(answer.Status, 503) << request.substr(0, 60);
    EXPECT_EQ(answer.RetryAfter, "5");
    // Refused as never fitting, not after a wait for room.
    EXPECT_EQ(answer.Body, "Request body larger than the server holds at once\n");
    EXPECT_TRUE(client.ClosedByServer());
  }
  EXPECT_EQ(count(), before + 1);  // none reached the worker
  // A body of the whole memory fits.
  const std::string whole(MemoryOfBodies, 'w');
  EXPECT_EQ(HttpClient(bounded.Port()).Send("POST", "/Lm_Proef/x", whole).Body, Fnv(whole));
}

TEST_F(TavaServerTest, ABodyWhoseFirstRoomCannotBeHadGets503) {
  // Room that the memory of bodies grants and the system cannot give: more
  // than the address space holds.
  constexpr std::uint64_t Huge = std::uint64_t{1} << 61;
  ServerProcess huge(server_.Dir(), {"--max-body", std::to_string(Huge), "--max-body-memory", std::to_string(Huge)});
  auto count = [&] { return std::stoi(HttpClient(huge.Port()).Send("POST", "/Lm_Proef/x", "count").Body); };
  const int before = count();
  HttpClient client(huge.Port());
  client.SendRaw("POST /Lm_Proef/x HTTP/1.1\r\nHost: a\r\nContent-Length: " + std::to_string(Huge) + "\r\n\r\nfirst bytes");
  const HttpAnswer answer = client.Read();
  EXPECT_EQ(answer.Status, 503);
  EXPECT_EQ(answer.RetryAfter, "5");
  EXPECT_EQ(answer.Body, "Server busy with other request bodies; try again later\n");
  EXPECT_TRUE(client.ClosedByServer());
  EXPECT_EQ(count(), before + 1);  // the refused body never reached the worker
  // Its room was given back: the next body does not wait for it.
  const std::string next(1000, 'n');
  EXPECT_EQ(HttpClient(huge.Port()).Send("POST", "/Lm_Proef/x", next).Body, Fnv(next));
}

TEST_F(TavaServerTest, BodiesBeyondTheMemoryOfBodiesWaitForRoomAndAllGetAnAnswer) {
  const auto shortBodyTime = ShortBodyTimeServer({"--max-body-memory", std::to_string(MemoryOfBodies)});
  ServerProcess& bounded = *shortBodyTime;
  // A body that takes most of the memory and keeps it for its module call
  // ("slow:MS", padded), and a body after it that does not fit beside it.
  const std::size_t most = MemoryOfBodies * 6 / 10;
  const std::string next(most, 'n');
  const struct {
    const char* slow;
    int status;
    std::string body;
  } rows[] = {
      // The call outlasts the next body's time: that one gets 503, to come again.
      {"slow:3500", 503, "Server busy with other request bodies; try again later\n"},
      // The call ends within it: the next body is served after its wait.
      {"slow:300", 200, Fnv(next)},
  };
  const std::string expectContinue = "POST /Lm_Proef/x HTTP/1.1\r\nHost: a\r\nExpect: 100-continue\r\nContent-Length: " +
                                     std::to_string(most) + "\r\n\r\n";
  auto holdRoom = [&](HttpClient& holder, const char* slow) {
    std::string held = slow;
    held.resize(most, ' ');
    holder.SendRaw(expectContinue);
    ASSERT_EQ(holder.Read().Status, 100);  // its room is taken
    holder.SendRaw(held);
  };
  for (const auto& row : rows) {
    HttpClient holder(bounded.Port());
    holdRoom(holder, row.slow);
    const HttpAnswer answer = HttpClient(bounded.Port()).Send("POST", "/Lm_Proef/x", next);
    EXPECT_EQ(answer.Status, row.status) << row.slow;
    EXPECT_EQ(answer.Body, row.body) << row.slow;
    EXPECT_EQ(answer.RetryAfter, row.status == 503 ? "5" : "") << row.slow;
    EXPECT_EQ(holder.Read().Body, "ok") << row.slow;
  }
  {
    // The wait does not count towards the body's time: on a server with a
    // body time of 6 s, sent 3.5 s after its room came, at least 6.5 s after
    // its header, the body is still in time. Each step has seconds to spare
    // on a loaded machine: the wait (3 s) and the body (3.5 s) each end well
    // within the body time, and only together do they pass it.
    const auto roomy = ShortBodyTimeServer({"--max-body-memory", std::to_string(MemoryOfBodies)}, 6);
    HttpClient holder(roomy->Port());
    holdRoom(holder, "slow:3000");
    HttpClient waiter(roomy->Port());
    waiter.SendRaw(expectContinue);
    EXPECT_EQ(waiter.Read().Status, 100);  // when the holder's call has ended
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    waiter.SendRaw(next);
    EXPECT_EQ(waiter.Read().Body, Fnv(next));
    EXPECT_EQ(holder.Read().Body, "ok");
  }

  // Many bodies at once, of known and of unknown length: each is served, or
  // refused to come again when no room came in its time; none goes unanswered.
  constexpr int Clients = 12;
  std::atomic<int> served{0}, busy{0}, other{0};
  std::latch ready(Clients);
  std::vector<std::thread> threads;
  for (int i = 0; i < Clients; ++i) {
    threads.emplace_back([&, i] {
      const std::string body(300 * 1000, static_cast<char>('a' + i));
      ready.arrive_and_wait();
      try {
        HttpClient client(bounded.Port());
        HttpAnswer answer;
        if (i % 2 == 0) {
          answer = client.Send("POST", "/Lm_Proef/x", body);
        } else {
          client.SendRaw(ChunkedPost("/Lm_Proef/x", body));
          answer = client.Read();
        }
        if (answer.Status == 200 && answer.Body == Fnv(body)) {
          ++served;
        } else if (answer.Status == 503 && answer.RetryAfter == "5") {
          ++busy;
        } else {
          ++other;
        }
      } catch (const std::exception&) {
        ++other;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_GT(served.load(), 0);
  EXPECT_EQ(served.load() + busy.load(), Clients);
  EXPECT_EQ(other.load(), 0);
  // Every body gave its room back: one of the whole memory fits again.
  const std::string whole(MemoryOfBodies, 'w');
  EXPECT_EQ(HttpClient(bounded.Port()).Send("POST", "/Lm_Proef/x", whole).Body, Fnv(whole));
}

TEST_F(TavaServerTest, AGrowingBodyGetsItsFreeRoomWhileALargerOneWaits) {
  ServerProcess bounded(server_.Dir(), {"--max-body-memory", std::to_string(MemoryOfBodies)});
  // A body of unknown length holds its first room, then a body of known
  // length waits for more than is left beside it.
  const std::string grower(200 * 1000, 'g');
  std::string chunked = ChunkedPost("/Lm_Proef/x", grower);
  const std::size_t header = chunked.find("\r\n\r\n") + 2;
  chunked.insert(header, "Expect: 100-continue\r\n");
  const std::size_t body = chunked.find("\r\n\r\n") + 4;
  const std::size_t firstChunk = chunked.find("\r\n", body) + 2 + 70000 + 2;
  HttpClient growing(bounded.Port());
  growing.SendRaw(chunked.substr(0, body));
  ASSERT_EQ(growing.Read().Status, 100);  // its first room is taken
  growing.SendRaw(chunked.substr(body, firstChunk - body));
  ASSERT_TRUE(growing.TakenByServer());
  const std::string large(MemoryOfBodies * 95 / 100, 'l');
  HttpClient waiting(bounded.Port());
  waiting.SendRaw("POST /Lm_Proef/x HTTP/1.1\r\nHost: a\r\nExpect: 100-continue\r\nContent-Length: " +
                  std::to_string(large.size()) + "\r\n\r\n");
  ASSERT_TRUE(waiting.TakenByServer());  // its header is read: it waits for room
  EXPECT_FALSE(waiting.AnswerWaiting(std::chrono::milliseconds(0)));
  // The growing body's added room is free: it is read and served at once,
  // within the body time that the waiting one would otherwise run out.
  growing.SendRaw(chunked.substr(firstChunk));
  const HttpAnswer grown = growing.Read();
  EXPECT_EQ(grown.Status, 200);
  EXPECT_EQ(grown.Body, Fnv(grower));
  // Then the waiting body's room comes.
  EXPECT_EQ(waiting.Read().Status, 100);
  waiting.SendRaw(large);
  const HttpAnswer answer = waiting.Read();
  EXPECT_EQ(answer.Status, 200);
  EXPECT_EQ(answer.Body, Fnv(large));
}

TEST_F(TavaServerTest, MalformedRequestsAreRefusedBeforeTheModule) {
  const int before = ProefCount();
  const struct {
    const char* raw;
    int status;
  } requests[] = {
      {"GARBAGE\r\n\r\n", 400},
      {"GET /Lm_Proef/x HTTP/1.1\r\nHost a\r\n\r\n", 400},
      {"POST /Lm_Proef/x HTTP/1.1\r\nContent-Length: abc\r\n\r\n", 400},
      {"GET Lm_Proef/x HTTP/1.1\r\nHost: a\r\n\r\n", 400},
      {"GET /Lm_Proef/%zz HTTP/1.1\r\nHost: a\r\n\r\n", 400},
      {"GET /Lm_Proef/%00 HTTP/1.1\r\nHost: a\r\n\r\n", 400},
      // HTTP/1.1 needs exactly one Host.
      {"GET /Lm_RoreZUR_VSK/wsdl/IVerwerkSynchroneKennisgevingService HTTP/1.1\r\n\r\n", 400},
      {"POST /Lm_Proef/x HTTP/1.1\r\nHost: a\r\nHost: b\r\nContent-Length: 1\r\n\r\nx", 400},
      // Transfer codings other than chunked alone.
      {"POST /Lm_Proef/x HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip\r\n\r\nabc", 501},
      {"POST /Lm_Proef/x HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
       501},
  };
  for (const auto& request : requests) {
    HttpClient client(server_.Port());
    client.SendRaw(request.raw);
    EXPECT_EQ(client.Read().Status, request.status) << request.raw;
    EXPECT_TRUE(client.ClosedByServer()) << request.raw;
  }
  EXPECT_EQ(ProefCount(), before + 1);  // none reached the worker
  // HTTP/1.0 has no Host to give.
  HttpClient old(server_.Port());
  old.SendRaw("GET /Lm_RoreZUR_VSK/soap/IVerwerkSynchroneKennisgevingService HTTP/1.0\r\n\r\n");
  EXPECT_EQ(old.Read().Body, "Welcome to ardvel webservices");
}

TEST_F(TavaServerTest, SlowBodiesHoldNoModulePlaceAndGet408) {
  const auto shortBodyTime = ShortBodyTimeServer();
  const unsigned short port = shortBodyTime->Port();
  auto count = [&] { return std::stoi(HttpClient(port).Send("POST", "/Lm_Proef/x", "count").Body); };
  const int before = count();
  // More slow clients than a module has places, each with a part of its body.
  std::vector<std::unique_ptr<HttpClient>> slow;
  for (int i = 0; i < 34; ++i) {
    slow.push_back(std::make_unique<HttpClient>(port));
    slow.back()->SendRaw("POST /Lm_Proef/x HTTP/1.1\r\nHost: a\r\nContent-Length: 2000000\r\n\r\n" +
                         std::string(70000, 's'));
  }
  // Meanwhile every other request is served.
  EXPECT_EQ(HttpClient(port).Send("POST", "/Lm_Proef/x", "slow:1").Body, "ok");
  // A byte now and then does not stretch the body's time (2 seconds here):
  // the answer comes while the bytes still come. The bound is one that no
  // loaded machine reaches, and that a body time stretched by each byte
  // would never end.
  const auto start = std::chrono::steady_clock::now();
  bool answered = false;
  while (!answered && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    slow.front()->SendRaw("t");
    answered = slow.front()->AnswerWaiting(std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(answered);
  for (auto& client : slow) {
    EXPECT_EQ(client->Read().Status, 408);
    EXPECT_TRUE(client->ClosedByServer());
  }
  EXPECT_EQ(count(), before + 2);  // no slow body reached the worker
}

TEST_F(TavaServerTest, ClientLeavingMidBodyLeavesNothingBehind) {
  EXPECT_EQ(Send("GET", std::string("/Lm_Proef") + ServicePath).Status, 200);
  const std::size_t files = server_.Process().OpenFiles();
  const int before = ProefCount();
  for (int i = 0; i < 20; ++i) {
    HttpClient client(server_.Port());
    // Past the read-ahead, so that the module is reading the rest.
    client.SendRaw("POST /Lm_Proef/x HTTP/1.1\r\nHost: a\r\nContent-Length: 200000\r\n\r\n" +
                   std::string(100000, 'b'));
    std::this_thread::sleep_for(std::chrono::milliseconds(i % 2 == 0 ? 20 : 0));
    client.Close();
  }
  EXPECT_EQ(ProefCount(), before + 1);  // no partial body reached the worker
  for (int i = 0; i < 100 && server_.Process().OpenFiles() > files; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_LE(server_.Process().OpenFiles(), files);
}

TEST_F(TavaServerTest, CopiesUnderOtherNamesLoadSideBySide) {
  EXPECT_NE(Send("GET", "/Lm_Kopie/").Body.find("<h1>Lm_Kopie - Service Info Page"), std::string::npos);
  EXPECT_NE(Send("GET", "/Lm_RoreZUR_VSK/").Body.find("<h1>Lm_RoreZUR_VSK - Service Info Page"), std::string::npos);
  EXPECT_EQ(Send("GET", std::string("/Lm_Kopie") + ServicePath).Body, "Welcome to ardvel webservices");
  // Each copy keeps its own state.
  const int first = ProefCount("Lm_Proef");
  const int second = ProefCount("Lm_Proef2");
  EXPECT_EQ(ProefCount("Lm_Proef2"), second + 1);
  EXPECT_EQ(ProefCount("Lm_Proef"), first + 1);
}

TEST_F(TavaServerTest, KeepAliveCarriesSeveralRequests) {
  HttpClient client(server_.Port());
  const std::string welcome = std::string("/Lm_RoreZUR_VSK") + ServicePath;
  EXPECT_EQ(client.Send("GET", welcome).Body, "Welcome to ardvel webservices");
  EXPECT_EQ(client.Send("POST", "/Lm_Proef/x", "abc").Body, Fnv("abc"));
  const HttpAnswer third = client.Send("GET", "/Lm_RoreZUR_VSK/wsdl");
  EXPECT_EQ(third.Status, 200);
  EXPECT_TRUE(third.KeepAlive);

  // A HEAD answer has the length of the page but no body, and the
  // connection goes on after it.
  client.SendRaw("HEAD /Lm_RoreZUR_VSK/wsdl HTTP/1.1\r\nHost: a\r\n\r\n");
  const HttpAnswer head = client.Read(true);
  EXPECT_EQ(head.Status, 200);
  EXPECT_EQ(head.ContentLength, third.Body.size());
  EXPECT_EQ(client.Send("GET", welcome).Body, "Welcome to ardvel webservices");

  HttpClient old(server_.Port());
  const HttpAnswer answer = old.Send("GET", welcome, {}, {}, 10);
  EXPECT_EQ(answer.Body, "Welcome to ardvel webservices");
  EXPECT_TRUE(old.ClosedByServer());
}

TEST_F(TavaServerTest, StopsCleanlyOnSigtermAfterAnsweringWhatRuns) {
  const std::string log = server_.Dir() + "tava.log";
  auto terminatedLines = [&] {
    const std::string text = ReadFile(log);
    std::size_t n = 0;
    for (std::size_t at = text.find("Lm_RoreZUR_VSK terminated"); at != std::string::npos;
         at = text.find("Lm_RoreZUR_VSK terminated", at + 1)) {
      ++n;
    }
    return n;
  };
  ServerProcess second(server_.Dir());
  HttpClient idle(second.Port());
  EXPECT_EQ(idle.Send("GET", std::string("/Lm_RoreZUR_VSK") + ServicePath).Status, 200);
  const std::size_t before = terminatedLines();

  // A call in the module when the signal comes, which ends after it.
  const std::string release = server_.Dir() + "release-sigterm";
  HttpAnswer slow;
  std::thread running([&] { slow = HttpClient(second.Port()).Send("POST", "/Lm_Proef/x", "hold:" + release); });
  for (int i = 0; i < 12000 && !std::filesystem::exists(release + ".in"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::optional<int> stopped;
  std::thread stopping([&] { stopped = second.Stop(SIGTERM, std::chrono::seconds(60)); });
  // The server is stopping once it has closed the idle connection.
  EXPECT_TRUE(idle.ClosedByServer());
  std::ofstream(release).close();
  stopping.join();
  running.join();
  EXPECT_EQ(stopped, std::optional<int>(0)) << second.Output();
  EXPECT_EQ(slow.Status, 200);
  EXPECT_EQ(slow.Body, "ok");
  EXPECT_FALSE(slow.KeepAlive);
  EXPECT_EQ(terminatedLines(), before + 1);
  EXPECT_NE(second.Output().find("tavaserver: stopped"), std::string::npos);
}

TEST(TavaServerWithoutIniTest, ServesWithDefaultsAndFlags) {
  TempFolder folder;
  InstallInto(folder.Path());
  std::filesystem::remove(folder.Path() + "TAVA.INI");
  ServerProcess server(folder.Path(), {"--address", "127.0.0.1", "--port", "0"});
  EXPECT_NE(server.Output().find("no TAVA.INI"), std::string::npos);
  HttpClient client(server.Port());
  EXPECT_EQ(client.Send("GET", std::string("/Lm_RoreZUR_VSK") + ServicePath).Body, "Welcome to ardvel webservices");
  // The module without its configuration still answers a body with a fault.
  EXPECT_NE(client.Send("POST", "/Lm_RoreZUR_VSK/", "<a/>").Body.find("<stuf:Fo02Bericht>"), std::string::npos);

  // A second server on the port in use says which port and how to choose
  // another, and ends.
  const std::string port = std::to_string(server.Port());
  FILE* second = popen((folder.Path() + "tavaserver --port " + port + " 2>&1").c_str(), "r");
  ASSERT_NE(second, nullptr);
  std::string said;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, second) != nullptr) said += buffer;
  EXPECT_NE(pclose(second), 0);
  EXPECT_NE(said.find("tavaserver: port " + port + " on 127.0.0.1 is in use by another program;"), std::string::npos)
      << said;
  EXPECT_NE(said.find("TAVA_PORT"), std::string::npos) << said;

  // An address that is not this machine's (a documentation address, only
  // bound, never sent to): said, and the server ends without listening
  // anywhere else (a server that listens after all is ended after a minute,
  // so that the test fails rather than waits for ever).
  FILE* elsewhere = popen(("timeout 60 " + folder.Path() + "tavaserver --address 192.0.2.1 --port 0 2>&1").c_str(), "r");
  ASSERT_NE(elsewhere, nullptr);
  said.clear();
  while (std::fgets(buffer, sizeof buffer, elsewhere) != nullptr) said += buffer;
  EXPECT_NE(pclose(elsewhere), 0);
  EXPECT_NE(said.find("tavaserver: cannot listen on 192.0.2.1 port 0: "), std::string::npos) << said;
  EXPECT_EQ(said.find("listening on"), std::string::npos) << said;

  EXPECT_EQ(server.Stop(SIGINT, std::chrono::seconds(20)), std::optional<int>(0));
}

}  // namespace
