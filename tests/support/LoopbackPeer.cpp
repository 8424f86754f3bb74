/*
 * Serves scripted HTTP(S) answers and forwards proxy requests on loopback sockets, and makes the
 * certificates for it by running openssl. A server thread polls the listener, accepts one
 * connection at a time and hands it to the derived class's handler, which wraps the socket in a
 * connection object that hides whether TLS is in use. The handler reads the header block, records
 * the request under a lock for the test thread, and then answers or relays. Waits are cut into
 * short slices so that the shared stop flag is noticed, and Stop must have joined the thread
 * before members of a derived class go away.
 */
#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;
// The limit for one phase of a connection, such as the handshake, the header block, the body or
// one write. Each phase starts its own count, so a whole connection can last longer.
constexpr auto MaxDuur = std::chrono::seconds(20);

// Compares without regard to case. The casts to unsigned char are needed because tolower is
// undefined for negative char values.
bool ZelfdeTekst(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Returns the first header that matches, so of duplicates the later ones are not seen.
std::optional<std::string> ZoekKop(const std::vector<std::pair<std::string, std::string>>& koppen,
                                   std::string_view naam) {
  for (const auto& [n, w] : koppen) {
    if (ZelfdeTekst(n, naam)) return w;
  }
  return std::nullopt;
}

// One accepted connection, plain or TLS.
class TVerbinding {
 public:
  // Does not take over the socket: the caller closes it after this object is gone. The timeouts of
  // 0.1 second make blocking reads and writes return regularly, so the loops below can look at the
  // stop flag and their time limit.
  TVerbinding(int socket, SSL_CTX* tls, const std::atomic<bool>* stop) : socket_(socket), stop_(stop) {
    timeval wacht{0, 100000};
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &wacht, sizeof wacht);
    setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &wacht, sizeof wacht);
    if (tls != nullptr) {
      ssl_ = SSL_new(tls);
      SSL_set_fd(ssl_, socket_);
    }
  }
  ~TVerbinding() {
    if (ssl_ != nullptr) {
      // A shutdown is sent only after a completed handshake, since OpenSSL does not allow it
      // before. The socket is still open here, because SSL_set_fd leaves closing it to its owner.
      if (handshake_) SSL_shutdown(ssl_);
      SSL_free(ssl_);
    }
    // SSL_get_error also looks at the error queue of the thread, which serves the next connection
    // too; a leftover error would make that one seem to fail.
    ERR_clear_error();
  }
  TVerbinding(const TVerbinding&) = delete;
  TVerbinding& operator=(const TVerbinding&) = delete;

  // Does nothing for a plain connection. For TLS it calls SSL_accept again after each socket
  // timeout, until it succeeds, fails for good, runs out of time or the server stops.
  bool Handshake() {
    if (ssl_ == nullptr) return true;
    const auto einde = Clock::now() + MaxDuur;
    while (!*stop_ && Clock::now() < einde) {
      const int r = SSL_accept(ssl_);
      if (r == 1) {
        handshake_ = true;
        return true;
      }
      const int fout = SSL_get_error(ssl_, r);
      if (fout != SSL_ERROR_WANT_READ && fout != SSL_ERROR_WANT_WRITE) return false;
    }
    return false;
  }

  std::string ClientNaam() const {
    if (ssl_ == nullptr) return {};
    // This call hands over a reference that must be freed, while the subject name points into the
    // certificate; so the name is copied out before the free.
    X509* certificaat = SSL_get1_peer_certificate(ssl_);
    if (certificaat == nullptr) return {};
    char naam[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(certificaat), NID_commonName, naam, sizeof naam);
    X509_free(certificaat);
    return naam;
  }

  // Some bytes; 0 at the end of the stream or on an error, -1 when nothing
  // arrived within the socket's wait.
  long Lees(char* buffer, std::size_t grootte) {
    if (ssl_ != nullptr) {
      const int r = SSL_read(ssl_, buffer, static_cast<int>(grootte));
      if (r > 0) return r;
      const int fout = SSL_get_error(ssl_, r);
      return fout == SSL_ERROR_WANT_READ || fout == SSL_ERROR_WANT_WRITE ? -1 : 0;
    }
    const ssize_t r = recv(socket_, buffer, grootte, 0);
    if (r > 0) return r;
    // A timeout or an interrupted call gives -1, so the caller tries again; an orderly close (0)
    // and other errors both give 0, which ends the reading.
    return r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? -1 : 0;
  }

  // Sends all the data, or returns false when the server stops, the time runs out or the
  // connection fails. A partial write just shortens the view, and the loop goes on with the rest.
  bool Schrijf(std::string_view data) {
    const auto einde = Clock::now() + MaxDuur;
    while (!data.empty()) {
      if (*stop_ || Clock::now() > einde) return false;
      long r;
      if (ssl_ != nullptr) {
        // SSL_write takes its length as an int, so one call gets at most 1 MiB.
        const int n = SSL_write(ssl_, data.data(), static_cast<int>(std::min<std::size_t>(data.size(), 1 << 20)));
        if (n <= 0) {
          const int fout = SSL_get_error(ssl_, n);
          // The view has not moved, so the retry passes the same buffer and length, as OpenSSL
          // requires after an unfinished write.
          if (fout == SSL_ERROR_WANT_WRITE || fout == SSL_ERROR_WANT_READ) continue;
          return false;
        }
        r = n;
      } else {
        r = send(socket_, data.data(), data.size(), MSG_NOSIGNAL);
        if (r < 0) {
          if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
          return false;
        }
      }
      data.remove_prefix(static_cast<std::size_t>(r));
    }
    return true;
  }

  // Reads until the end of the header block; false when the stream ends first.
  bool LeesKop(std::string& gelezen, std::size_t& eindeKop) {
    const auto einde = Clock::now() + MaxDuur;
    char buffer[16384];
    while ((eindeKop = gelezen.find("\r\n\r\n")) == std::string::npos) {
      if (*stop_ || Clock::now() > einde) return false;
      const long n = Lees(buffer, sizeof buffer);
      if (n == 0) return false;
      if (n > 0) gelezen.append(buffer, static_cast<std::size_t>(n));
    }
    // Moves the offset past the blank line. Bytes from there on in the text read are the start of
    // the body or of tunnelled data, and the callers must use them, as they will not arrive again.
    eindeKop += 4;
    return true;
  }

  // Reads until the body holds lengte bytes.
  bool LeesBody(std::string& body, std::size_t lengte) {
    // The body may already hold bytes that came along with the headers; with a length of 0 nothing
    // is read.
    const auto einde = Clock::now() + MaxDuur;
    char buffer[16384];
    while (body.size() < lengte) {
      if (*stop_ || Clock::now() > einde) return false;
      const long n = Lees(buffer, sizeof buffer);
      if (n == 0) return false;
      if (n > 0) body.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }

  // Waits until the other side closes or the server stops.
  void WachtOpSluiten() {
    char buffer[4096];
    // This wait has no time limit of its own: it lasts until the client gives up or Stop is
    // called, and other connections queue meanwhile.
    while (!*stop_) {
      if (Lees(buffer, sizeof buffer) == 0) return;
    }
  }

 private:
  int socket_;
  const std::atomic<bool>* stop_;
  SSL* ssl_ = nullptr;
  bool handshake_ = false;
};

// Request line and headers of a header block.
void LeesKoppen(std::string_view blok, std::string& regel, std::vector<std::pair<std::string, std::string>>& koppen) {
  // For "GET /zaak HTTP/1.1", CRLF, "Host: a", CRLF, CRLF the first line ends at 18, so the next
  // starts at 20 and gives the pair "Host" and "a". The empty line after it ends the loop.
  std::size_t eind = blok.find("\r\n");
  regel = std::string(blok.substr(0, eind));
  while (eind != std::string_view::npos) {
    const std::size_t start = eind + 2;
    eind = blok.find("\r\n", start);
    const std::string_view lijn = blok.substr(start, eind == std::string_view::npos ? blok.npos : eind - start);
    if (lijn.empty()) break;
    const std::size_t dp = lijn.find(':');
    // A line without a colon is skipped, not treated as an error.
    if (dp == std::string_view::npos) continue;
    std::string_view waarde = lijn.substr(dp + 1);
    while (!waarde.empty() && waarde.front() == ' ') waarde.remove_prefix(1);
    koppen.emplace_back(std::string(lijn.substr(0, dp)), std::string(waarde));
  }
}

// Returns a connected socket that the caller must close, or -1 when nothing accepts at that port.
int VerbindMetLoopback(int port) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in adres{};
  adres.sin_family = AF_INET;
  adres.sin_port = htons(static_cast<std::uint16_t>(port));
  adres.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&adres), sizeof adres) != 0) {
    close(s);
    return -1;
  }
  return s;
}

// The port of "host:port" when host is a loopback name; 0 otherwise.
int LoopbackPort(std::string_view hostPort) {
  const std::size_t dp = hostPort.rfind(':');
  if (dp == std::string_view::npos) return 0;
  const std::string_view host = hostPort.substr(0, dp);
  if (host != "127.0.0.1" && host != "localhost") return 0;
  // "localhost:8080" gives 8080; a port that is not a number gives 0, which the proxy treats as no
  // target.
  return std::atoi(std::string(hostPort.substr(dp + 1)).c_str());
}

// Copies bytes both ways until one side closes or the server stops.
void Doorgeven(int a, int b, const std::atomic<bool>& stop) {
  char buffer[65536];
  const auto einde = Clock::now() + MaxDuur;
  while (!stop && Clock::now() < einde) {
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    // The wait of 100 ms bounds how long a stop request goes unnoticed on a quiet connection.
    if (poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
      // The end of either side ends the relay in both directions.
      if (n <= 0) return;
      const int naar = i == 0 ? b : a;
      if (send(naar, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) return;
    }
  }
}

void Voer(const std::string& opdracht) {
  if (std::system(opdracht.c_str()) != 0) throw std::runtime_error("failed: " + opdracht);
}

}  // namespace

// Builds the certificates on the first call, inside a function-local static, so concurrent first
// calls wait for one build. The folder is removed when that static is destroyed at the end of the
// process, so the paths hold until then.
const TTestCertificaten& TTestCertificaten::Get() {
  struct TMaker {
    TTestCertificaten c;
    TMaker() {
      std::string patroon = (std::filesystem::temp_directory_path() / "tava-certs-XXXXXX").string();
      // mkdtemp replaces the X's in place, so the string holds the real folder name afterwards.
      if (mkdtemp(patroon.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
      const std::string m = patroon + "/";
      c.Map = m;
      const std::string ossl = "openssl ";
      const std::string stil = " >/dev/null 2>&1";
      const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1";
      auto ca = [&](const std::string& naam, const std::string& cn) {
        Voer(ossl + "req -x509" + ec + " -nodes -days 2 -subj '/CN=" + cn + "' -keyout " + m + naam + ".key -out " + m +
             naam + ".crt -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign" +
             stil);
      };
      // Makes a leaf certificate signed by the CA named in uitgever, whose files must already
      // exist; hence the two CAs are made first.
      auto blad = [&](const std::string& naam, const std::string& cn, const std::string& uitgever,
                      const std::string& extra, bool versleuteld) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before openssl reads it below.
        std::ofstream(m + naam + ".ext") << extra << "\nbasicConstraints=CA:FALSE\n";
        if (versleuteld) {
          // An enciphered key takes two steps, first the key and then the request that unlocks it;
          // the plain variant makes both at once.
          Voer(ossl + "genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -aes-256-cbc -pass pass:" +
               std::string(PassPhrase) + " -out " + m + naam + ".key" + stil);
          Voer(ossl + "req -new -key " + m + naam + ".key -passin pass:" + std::string(PassPhrase) + " -subj '/CN=" +
               cn + "' -out " + m + naam + ".csr" + stil);
        } else {
          Voer(ossl + "req -new" + ec + " -nodes -subj '/CN=" + cn + "' -keyout " + m + naam + ".key -out " + m +
               naam + ".csr" + stil);
        }
        Voer(ossl + "x509 -req -days 2 -in " + m + naam + ".csr -CA " + m + uitgever + ".crt -CAkey " + m + uitgever +
             ".key -CAcreateserial -extfile " + m + naam + ".ext -out " + m + naam + ".crt" + stil);
      };
      const std::string server = "subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth";
      ca("ca", "Tava Test CA");
      ca("onbekend-ca", "Onbekende CA");
      blad("server", "localhost", "ca", server, false);
      blad("anderehost", "elders.invalid", "ca", "subjectAltName=DNS:elders.invalid\nextendedKeyUsage=serverAuth",
           false);
      blad("onbekend", "localhost", "onbekend-ca", server, false);
      blad("client", std::string(ClientNaam), "ca", "extendedKeyUsage=clientAuth", true);
      c.CA = m + "ca.crt";
      c.ServerCrt = m + "server.crt";
      c.ServerKey = m + "server.key";
      c.AndereHostCrt = m + "anderehost.crt";
      c.AndereHostKey = m + "anderehost.key";
      c.OnbekendCrt = m + "onbekend.crt";
      c.OnbekendKey = m + "onbekend.key";
      c.ClientCrt = m + "client.crt";
      c.ClientKey = m + "client.key";
    }
    ~TMaker() {
      std::error_code genegeerd;
      std::filesystem::remove_all(c.Map, genegeerd);
    }
  };
  static const TMaker maker;
  return maker.c;
}

// Writes by OpenSSL do not pass MSG_NOSIGNAL, so without this a client that hangs up early could
// end the test process. The setting holds for the whole process.
TLoopbackServer::TLoopbackServer() { std::signal(SIGPIPE, SIG_IGN); }

TLoopbackServer::~TLoopbackServer() { Stop(); }

std::string TLoopbackServer::Url(std::string_view scheme, std::string_view path) const {
  return std::string(scheme) + "://127.0.0.1:" + std::to_string(Port()) + std::string(path);
}

// The thread calls the virtual Behandel, so this must wait until the derived object's members are
// ready.
void TLoopbackServer::Start() {
  thread_ = std::thread([this] {
    while (!stop_) {
      pollfd fd{listener_.Socket(), POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      const int socket = accept4(listener_.Socket(), nullptr, nullptr, SOCK_CLOEXEC);
      if (socket < 0) continue;
      Behandel(socket);
      // Behandel has returned, so its connection object has already sent any TLS shutdown over
      // this socket.
      close(socket);
    }
  });
}

// Can be called twice: derived destructors call it while their members still exist, and the base
// destructor's call then finds nothing to join.
void TLoopbackServer::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

std::optional<std::string> TOntvangen::Kop(std::string_view naam) const { return ZoekKop(Koppen, naam); }

std::optional<std::string> TLoopbackProxy::TVerzoek::Kop(std::string_view naam) const { return ZoekKop(Koppen, naam); }

TLoopbackPeer::TLoopbackPeer(TScript script, std::optional<TTlsInstelling> tls) : script_(std::move(script)) {
  if (tls) {
    tls_ = SSL_CTX_new(TLS_server_method());
    if (tls_ == nullptr || SSL_CTX_use_certificate_chain_file(tls_, tls->Certificaat.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls_, tls->Sleutel.c_str(), SSL_FILETYPE_PEM) != 1) {
      throw std::runtime_error("cannot load the server certificate");
    }
    if (!tls->ClientCA.empty()) {
      SSL_CTX_load_verify_locations(tls_, tls->ClientCA.c_str(), nullptr);
      SSL_CTX_set_client_CA_list(tls_, SSL_load_client_CA_file(tls->ClientCA.c_str()));
      // With both flags the handshake fails when the client shows no certificate or one that does
      // not verify against the CA.
      SSL_CTX_set_verify(tls_, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    }
  }
  // Comes last because the server thread reads the script and the TLS context.
  Start();
}

TLoopbackPeer::~TLoopbackPeer() {
  Stop();
  if (tls_ != nullptr) SSL_CTX_free(tls_);
}

std::vector<TOntvangen> TLoopbackPeer::Ontvangen() const {
  // The server thread may be adding a request, so the caller gets a copy made under the lock.
  std::lock_guard<std::mutex> slot(lock_);
  return ontvangen_;
}

void TLoopbackPeer::Behandel(int socket) {
  // Counted before the handshake, so connections that fail it or send no complete request count
  // too.
  ++verbindingen_;
  TVerbinding verbinding(socket, tls_, &StopVlag());
  if (!verbinding.Handshake()) return;
  std::string gelezen;
  std::size_t eindeKop = 0;
  if (!verbinding.LeesKop(gelezen, eindeKop)) return;
  TOntvangen ontvangen;
  std::string regel;
  LeesKoppen(std::string_view(gelezen).substr(0, eindeKop), regel, ontvangen.Koppen);
  // For "POST /zaak HTTP/1.1" the spaces are at 4 and 10, so the target is the 5 characters from
  // 5. With fewer than two spaces both searches find the same position and the target stays empty.
  const std::size_t s1 = regel.find(' ');
  const std::size_t s2 = regel.rfind(' ');
  ontvangen.Methode = regel.substr(0, s1);
  ontvangen.Doel = s1 == s2 ? std::string() : regel.substr(s1 + 1, s2 - s1 - 1);
  ontvangen.Versie = regel.substr(s2 + 1);
  ontvangen.ClientNaam = verbinding.ClientNaam();
  ontvangen.Body = gelezen.substr(eindeKop);
  const std::size_t lengte = std::strtoul(ontvangen.Kop("Content-Length").value_or("0").c_str(), nullptr, 10);
  if (!verbinding.LeesBody(ontvangen.Body, lengte)) return;
  {
    std::lock_guard<std::mutex> slot(lock_);
    // Recorded before the answer goes out, so a client that has its answer finds its request in
    // Ontvangen. A request whose body breaks off is not recorded.
    ontvangen_.push_back(ontvangen);
  }
  if (script_.Stil) {
    verbinding.WachtOpSluiten();
    return;
  }
  const std::size_t bodyLengte = script_.GroteBody > 0 ? script_.GroteBody : script_.Body.size();
  std::string kop = "HTTP/1.1 " + std::to_string(script_.Status) + " Script\r\n";
  for (const std::string& extra : script_.Koppen) kop += extra + "\r\n";
  // A 204 answer has no body, so it carries no length.
  if (script_.Status != 204) kop += "Content-Length: " + std::to_string(bodyLengte) + "\r\n";
  kop += "Connection: close\r\n\r\n";
  if (!verbinding.Schrijf(kop)) return;
  if (script_.GroteBody > 0) {
    const std::string blok(1 << 16, 'x');
    // Sends blocks of 65536 bytes and cuts the last one to size: 100000 bytes go out as 65536 and
    // 34464.
    for (std::size_t verstuurd = 0; verstuurd < script_.GroteBody; verstuurd += blok.size()) {
      if (!verbinding.Schrijf(std::string_view(blok).substr(0, std::min(blok.size(), script_.GroteBody - verstuurd)))) {
        return;
      }
    }
  } else if (script_.Status != 204) {
    verbinding.Schrijf(script_.Body);
  }
}

TLoopbackProxy::TLoopbackProxy(std::string gebruiker, std::string wachtwoord) {
  // Set before Start, since the server thread reads it; when both are empty no authentication is
  // asked.
  if (!gebruiker.empty() || !wachtwoord.empty()) verwacht_ = BasicAuthorization(gebruiker, wachtwoord);
  Start();
}

TLoopbackProxy::~TLoopbackProxy() { Stop(); }

std::vector<TLoopbackProxy::TVerzoek> TLoopbackProxy::Verzoeken() const {
  std::lock_guard<std::mutex> slot(lock_);
  return verzoeken_;
}

void TLoopbackProxy::Behandel(int socket) {
  TVerbinding verbinding(socket, nullptr, &StopVlag());
  std::string gelezen;
  std::size_t eindeKop = 0;
  if (!verbinding.LeesKop(gelezen, eindeKop)) return;
  TVerzoek verzoek;
  LeesKoppen(std::string_view(gelezen).substr(0, eindeKop), verzoek.Regel, verzoek.Koppen);
  {
    std::lock_guard<std::mutex> slot(lock_);
    // Requests that are refused below are recorded as well, so a test can see the attempt without
    // credentials.
    verzoeken_.push_back(verzoek);
  }
  // A missing header compares unequal to the expected text, so it is refused just like a wrong
  // one.
  if (!verwacht_.empty() && verzoek.Kop("Proxy-Authorization") != verwacht_) {
    const std::string body = "proxy authentication required";
    verbinding.Schrijf("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"test\"\r\n"
                       "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    return;
  }
  const std::size_t s1 = verzoek.Regel.find(' ');
  const std::size_t s2 = verzoek.Regel.rfind(' ');
  const std::string methode = verzoek.Regel.substr(0, s1);
  const std::string doel = s1 == s2 ? std::string() : verzoek.Regel.substr(s1 + 1, s2 - s1 - 1);
  int port = 0;
  if (methode == "CONNECT") {
    port = LoopbackPort(doel);
  } else if (doel.starts_with("http://")) {
    const std::size_t pad = doel.find('/', 7);
    port = LoopbackPort(std::string_view(doel).substr(7, pad == std::string::npos ? std::string::npos : pad - 7));
  }
  // Targets outside loopback, other schemes and unusable ports all leave the port at 0 and end in
  // the 502 below.
  const int doelSocket = port > 0 ? VerbindMetLoopback(port) : -1;
  if (doelSocket < 0) {
    verbinding.Schrijf("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return;
  }
  bool verder = true;
  if (methode == "CONNECT") {
    verder = verbinding.Schrijf("HTTP/1.1 200 Connection established\r\n\r\n") &&
             send(doelSocket, gelezen.data() + eindeKop, gelezen.size() - eindeKop, MSG_NOSIGNAL) >= 0;
  } else {
    // Forwarded as received, without the headers meant for the proxy.
    std::string kop = verzoek.Regel + "\r\n";
    for (const auto& [naam, waarde] : verzoek.Koppen) {
      if (!ZelfdeTekst(naam, "Proxy-Authorization") && !ZelfdeTekst(naam, "Proxy-Connection")) {
        kop += naam + ": " + waarde + "\r\n";
      }
    }
    kop += "\r\n" + gelezen.substr(eindeKop);
    verder = send(doelSocket, kop.data(), kop.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(kop.size());
  }
  // The relay works on the raw sockets, which is possible because the connection to the proxy
  // itself is never TLS.
  if (verder) Doorgeven(socket, doelSocket, StopVlag());
  close(doelSocket);
}

std::string BasicAuthorization(std::string_view gebruiker, std::string_view wachtwoord) {
  const std::string tekst = std::string(gebruiker) + ":" + std::string(wachtwoord);
  // Base64 makes 4 characters of every 3 bytes begun, and EVP_EncodeBlock adds a terminating zero.
  // "a:b" needs 4 + 1 bytes; the count returned, 4, leaves out the zero, and the resize cuts it
  // off to give "YTpi".
  std::string uit(4 * ((tekst.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(uit.data()),
                                reinterpret_cast<const unsigned char*>(tekst.data()), static_cast<int>(tekst.size()));
  uit.resize(static_cast<std::size_t>(n));
  return "Basic " + uit;
}
