/*
 * Carries one message from text to answer through a libcurl handle that is made once and reused.
 * Verstuur wraps that handle in a TPost, which holds the options, header lines and reply buffer
 * for the length of one transfer and resets the handle when it goes out of scope. While
 * curl_easy_perform runs, control comes back through static callbacks: Schrijf collects the reply
 * under a size cap, and SslContext loads the client certificate, asking for the pass phrase on the
 * way. The callbacks leave their reasons in TeGroot and certificaatFout_, from which Verstuur
 * chooses the error text. Instellen must have run before a post.
 */
#include "WebserviceVOSK.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "Configuratie.h"
#include "Crypt.h"
#include "DbTypes.h"
#include "Log.h"
#include "ModulePath.h"
#include "Rtl.h"
#include "Tekenset.h"

namespace {

void ZorgVoorCurl() {
  // libcurl's global set-up must be finished before a handle is made; call_once lets concurrent
  // first callers wait for the one that runs it.
  static std::once_flag eenmaal;
  std::call_once(eenmaal, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The reasons OpenSSL queued, joined; the queue is emptied.
std::string OpenSslFout() {
  std::string tekst;
  // ERR_get_error takes the oldest entry off the queue and gives 0 when none is left, so the
  // reasons come out in the order they were queued.
  while (const unsigned long code = ERR_get_error()) {
    char regel[256];
    ERR_error_string_n(code, regel, sizeof regel);
    if (!tekst.empty()) tekst += "; ";
    tekst += regel;
  }
  return tekst.empty() ? std::string("onbekende oorzaak") : tekst;
}

constexpr const char* OnbekendeFout = "Onbekende fout bij het versturen van het bericht";
// What is kept of a reply beyond the cap: LogBeginLengte characters of four
// bytes at most each.
constexpr std::size_t TeGrootBeginBytes = 4 * LogBeginLengte;

// A text that would break out of its header line.
bool HeeftRegeleinde(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; }

// The whole number in s, from minimum to maximum; 0 when it is not one.
std::size_t Getal(std::string_view s, std::size_t minimum, std::size_t maximum) {
  s = TrimView(s);
  // Limiting the length to that of the maximum keeps the sum below from overflowing. With maximum
  // 3600 at most four characters pass: "0030" reads as 30, "00030" is refused.
  if (s.empty() || s.size() > std::to_string(maximum).size()) return 0;
  std::size_t waarde = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    waarde = waarde * 10 + static_cast<std::size_t>(c - '0');
  }
  // 0 can stand for "not a number" because the callers ask for a minimum of 1 or 1024.
  return waarde >= minimum && waarde <= maximum ? waarde : 0;
}

// The whole number of seconds in s, 1 to 3600; 0 when it is not one.
long Seconden(std::string_view s) { return static_cast<long>(Getal(s, 1, 3600)); }

}  // namespace

TLinkLimieten ParseLinkLimieten(const char* waarde) {
  TLinkLimieten limieten;
  if (waarde == nullptr) return limieten;
  const std::string_view tekst(waarde);
  const std::size_t komma = tekst.find(',');
  if (komma == std::string_view::npos) return limieten;
  const long verbinden = Seconden(tekst.substr(0, komma));
  // Everything after the first comma is the second number, so "10,60,5" fails on its second comma.
  const long post = Seconden(tekst.substr(komma + 1));
  // Both numbers count or neither does: "10,60" gives 10000 and 60000 ms, while "10,0" leaves both
  // defaults in place.
  if (verbinden == 0 || post == 0) return limieten;
  limieten.VerbindenMs = verbinden * 1000;
  limieten.PostMs = post * 1000;
  return limieten;
}

std::size_t ParseMaxAntwoordBytes(const char* waarde) {
  const std::size_t bytes = waarde == nullptr ? 0 : Getal(waarde, 1024, 4u * 1024u * 1024u);
  return bytes != 0 ? bytes : TLinkLimieten().MaxAntwoordBytes;
}

const TLinkLimieten& LinkLimieten() {
  // The lambda runs once, also when several threads arrive together; a later change of the
  // environment has no effect on this process.
  static const TLinkLimieten limieten = [] {
    TLinkLimieten gelezen = ParseLinkLimieten(std::getenv(LinkTimeoutVariable));
    gelezen.MaxAntwoordBytes = ParseMaxAntwoordBytes(std::getenv(LinkMaxAntwoordVariable));
    return gelezen;
  }();
  return limieten;
}

// What one post needs while libcurl runs it.
struct TObjWebserviceVOSK::TPost {
  // Borrowed from the client, which cleans it up; this struct only resets it.
  CURL* Curl;
  // Owned here. libcurl keeps the pointer and makes no copy, so the list must live until the
  // transfer is over.
  curl_slist* Koppen = nullptr;
  std::string Antwoord;
  std::size_t Max = 0;
  bool TeGroot = false;
  char Fout[CURL_ERROR_SIZE] = {};

  explicit TPost(CURL* curl) : Curl(curl) {}
  ~TPost() {
    // Forget every pointer into this post; the connection cache stays.
    curl_easy_reset(Curl);
    // Freed only after the reset, so that the handle at no time points at a freed list.
    curl_slist_free_all(Koppen);
  }
  TPost(const TPost&) = delete;
  TPost& operator=(const TPost&) = delete;

  // curl_easy_setopt is variadic and converts nothing: the argument must have the exact type the
  // option expects, hence the 1L values and the casts at the calls. A refused option ends the post
  // through the catch blocks of Verstuur.
  template <class T>
  void Zet(CURLoption optie, T waarde) {
    const CURLcode code = curl_easy_setopt(Curl, optie, waarde);
    if (code != CURLE_OK) throw std::runtime_error(curl_easy_strerror(code));
  }
  void Kop(const std::string& regel) {
    // The text is copied into the list. On failure the result is null and the old list still
    // stands, so Koppen is replaced only after the check and the destructor can free it.
    curl_slist* nieuw = curl_slist_append(Koppen, regel.c_str());
    if (nieuw == nullptr) throw std::bad_alloc();
    Koppen = nieuw;
  }

  // Called by libcurl for each piece of the body. Returning fewer bytes than were offered makes it
  // abort the transfer with an error.
  static std::size_t Schrijf(char* data, std::size_t grootte, std::size_t aantal, void* gebruiker) {
    auto* post = static_cast<TPost*>(gebruiker);
    const std::size_t lengte = grootte * aantal;
    // Compares with the room that is left, not with a sum that could overflow; the min keeps the
    // subtraction from going below zero. With Max 1024 and 1000 bytes held, a piece of 24 fits and
    // one of 25 does not.
    if (lengte > post->Max - std::min(post->Max, post->Antwoord.size())) {
      post->TeGroot = true;
      // The start of the body is kept for the reason of the failure: room
      // for its first LogBeginLengte characters in any encoding.
      if (post->Antwoord.size() < TeGrootBeginBytes) {
        // Tops the kept start up to 800 bytes: with 500 held at most 300 are added, and with 800
        // or more held none.
        post->Antwoord.append(data, std::min(lengte, TeGrootBeginBytes - post->Antwoord.size()));
      }
      return 0;
    }
    if (post->Antwoord.empty()) {
      // An answer of known length is taken into room of its size, without
      // the copies of a growing buffer.
      curl_off_t verwacht = -1;
      // The length is the server's own statement, or -1 when it gave none; it is used only within
      // the cap, so a large claim reserves no memory.
      if (curl_easy_getinfo(post->Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &verwacht) == CURLE_OK && verwacht > 0 &&
          static_cast<std::uint64_t>(verwacht) <= post->Max) {
        post->Antwoord.reserve(static_cast<std::size_t>(verwacht));
      }
    }
    post->Antwoord.append(data, lengte);
    return lengte;
  }

  // libcurl calls this when the TLS context exists but before the handshake. The client pointer
  // must be the object that ZetSSL passed as CURLOPT_SSL_CTX_DATA.
  static CURLcode SslContext(CURL*, void* context, void* client) {
    return static_cast<TObjWebserviceVOSK*>(client)->LaadClientCertificaat(static_cast<SSL_CTX*>(context))
               ? CURLE_OK
               : CURLE_SSL_CERTPROBLEM;
  }

  // Called by OpenSSL while it reads an encrypted key. No exception may pass through its C code,
  // so a failure to get the pass phrase becomes length 0, and the key then fails to load.
  static int Wachtwoord(char* buffer, int grootte, int, void* client) {
    std::string tekst;
    try {
      tekst = static_cast<const TObjWebserviceVOSK*>(client)->GeefWachtwoord();
    } catch (...) {
      return 0;
    }
    // The length is cut to OpenSSL's buffer. The length is returned, so no closing zero byte is
    // written.
    const int lengte = static_cast<int>(std::min<std::size_t>(tekst.size(), grootte > 0 ? grootte : 0));
    std::memcpy(buffer, tekst.data(), static_cast<std::size_t>(lengte));
    // Overwrites the plain pass phrase before the string gives its memory back; unlike a plain
    // memset, this call is not optimised away.
    OPENSSL_cleanse(tekst.data(), tekst.size());
    return lengte;
  }
};

TObjWebserviceVOSK::~TObjWebserviceVOSK() {
  if (http_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(http_));
}

void TObjWebserviceVOSK::Instellen(const std::string& url, const std::string& soapAction, const std::string& charset,
                                   const std::string& contentType, const std::string& accept) {
  // A second call keeps the existing handle and only replaces the stored values.
  if (http_ == nullptr) {
    ZorgVoorCurl();
    http_ = curl_easy_init();
  }
  url_ = url;
  soapAction_ = soapAction;
  charset_ = charset;
  contentType_ = contentType;
  accept_ = accept;
  laatsteFout_.clear();
}

// Makes no handle, so it cannot stand in for Instellen; charset, media type and Accept value stay
// as they were.
void TObjWebserviceVOSK::ZetEindpunt(const std::string& url, const std::string& soapAction) {
  url_ = url;
  soapAction_ = soapAction;
  laatsteFout_.clear();
}

std::string TObjWebserviceVOSK::Verstuur(const std::string& body, bool useProxy, TClientDataSet* dataset) {
  return Verstuur(body, useProxy, DatasetInstellingenLezer(dataset));
}

std::string TObjWebserviceVOSK::Verstuur(const std::string& body, bool useProxy, const TInstellingenLezer& lezer) {
  laatsteFout_.clear();
  antwoordContentType_.clear();
  laatsteStatus_ = 0;
  certificaatFout_.clear();
  if (http_ == nullptr) return {};
  std::string antwoord;
  try {
    // Lives inside the try block, so the handle is reset on every way out, exceptions included,
    // before a catch block runs.
    TPost post(static_cast<CURL*>(http_));
    const TLinkLimieten& limieten = limieten_ ? *limieten_ : LinkLimieten();
    // Checked before anything is sent: a line end in the SOAPAction value would start a header of
    // its own, and a zero byte would cut the text off at c_str().
    if (HeeftRegeleinde(url_) || HeeftRegeleinde(soapAction_) || HeeftRegeleinde(charset_) ||
        HeeftRegeleinde(contentType_) || HeeftRegeleinde(accept_)) {
      throw std::runtime_error("Regeleinde in het adres of een kopregel van het bericht");
    }

    // Keeps libcurl from using signals for its time-outs, which would disturb other threads of the
    // process.
    post.Zet(CURLOPT_NOSIGNAL, 1L);
    post.Zet(CURLOPT_ERRORBUFFER, post.Fout);
    post.Zet(CURLOPT_PROTOCOLS_STR, "http,https");
    post.Zet(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    post.Zet(CURLOPT_DEFAULT_PROTOCOL, "http");
    // A redirect is not followed: its 3xx status is handled below as a failure, and the message is
    // not sent to another address.
    post.Zet(CURLOPT_FOLLOWLOCATION, 0L);
    post.Zet(CURLOPT_URL, url_.c_str());
    post.Zet(CURLOPT_POST, 1L);
    // With the size given, libcurl does not look for a closing zero byte, so a body that holds
    // zero bytes goes out whole.
    post.Zet(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // Not copied by libcurl: the caller's body must stay unchanged until the transfer ends, which
    // the reference held through this call allows.
    post.Zet(CURLOPT_POSTFIELDS, body.data());
    // The temporary may vanish after the call, because libcurl copies string options other than
    // the post body.
    post.Zet(CURLOPT_USERAGENT, std::string(VoskUserAgent).c_str());
    post.Zet(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    post.Max = limieten.MaxAntwoordBytes;
    post.Zet(CURLOPT_WRITEFUNCTION, &TPost::Schrijf);
    post.Zet(CURLOPT_WRITEDATA, &post);
    // The cap is kept by Schrijf, which also keeps the start of a reply
    // beyond it for the reason: a size limit of the transport would refuse a
    // reply of known length before one byte of it is read.
    post.Zet(CURLOPT_CONNECTTIMEOUT_MS, limieten.VerbindenMs);
    // Connecting counts towards this total: with the defaults, a connection made after 20 seconds
    // leaves 100 for the rest.
    post.Zet(CURLOPT_TIMEOUT_MS, limieten.PostMs);
    // A proxy only as the settings say: none from the environment.
    post.Zet(CURLOPT_PROXY, "");
    // Overrides a no_proxy list of the environment, so that a proxy from the settings applies to
    // every host.
    post.Zet(CURLOPT_NOPROXY, "");
    // Keeps the message's own header lines, SOAPAction among them, out of the CONNECT request to a
    // proxy.
    post.Zet(CURLOPT_HEADEROPT, CURLHEADER_SEPARATE);

    ZetSSL(post);
    ZetBasisAuthenticatie(post);
    ZetSoapAction(post);
    if (useProxy) {
      if (const std::optional<TProxyKeuze> proxy = ZetProxy(lezer)) {
        // Port 0, the default of TProxyKeuze, and a value such as 70000 end the post here with a
        // reason, before any connection is tried.
        if (proxy->Port < 1 || proxy->Port > 65535) {
          throw std::runtime_error("Ongeldige proxypoort " + std::to_string(proxy->Port));
        }
        const bool ipv6 = proxy->Host.find(':') != std::string::npos && proxy->Host.front() != '[';
        post.Zet(CURLOPT_PROXY, ("http://" + (ipv6 ? "[" + proxy->Host + "]" : proxy->Host)).c_str());
        post.Zet(CURLOPT_PROXYPORT, static_cast<long>(proxy->Port));
        post.Zet(CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        if (proxy->BasisAuthenticatie) {
          post.Zet(CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_BASIC));
          // Name and password go in separately, so a colon in the name does not split it.
          post.Zet(CURLOPT_PROXYUSERNAME, proxy->Gebruiker.c_str());
          post.Zet(CURLOPT_PROXYPASSWORD, proxy->Wachtwoord.c_str());
        }
      }
    }

    const CURLcode code = curl_easy_perform(post.Curl);
    if (code != CURLE_OK) {
      // The order matters: a reply beyond the cap reaches this point as a mere write error, and a
      // certificate failure as a general TLS error, so the more exact reasons come before
      // libcurl's own text.
      if (post.TeGroot) {
        // Not taken, so no reply: the reason names its status, a compression
        // that was not asked for, and its start, read in the reply's encoding
        // as text of the log.
        long status = 0;
        curl_easy_getinfo(post.Curl, CURLINFO_RESPONSE_CODE, &status);
        const char* contentType = nullptr;
        curl_easy_getinfo(post.Curl, CURLINFO_CONTENT_TYPE, &contentType);
        laatsteFout_ = "Het antwoord is groter dan " + std::to_string(limieten.MaxAntwoordBytes) + " bytes (HTTP " +
                       std::to_string(status) +
                       (IsGzip(post.Antwoord) ? std::string(GzipNietGevraagd) : std::string()) +
                       (post.Antwoord.empty()
                            ? std::string()
                            : ", begin van de inhoud: " +
                                  InhoudAlsLogTekst(post.Antwoord, contentType != nullptr ? contentType : "",
                                                    LogBeginLengte)) +
                       ")";
      } else if (!certificaatFout_.empty()) {
        laatsteFout_ = certificaatFout_;
      } else if (post.Fout[0] != '\0') {
        laatsteFout_ = post.Fout;
      } else {
        laatsteFout_ = curl_easy_strerror(code);
      }
      // laatsteStatus_ is still 0 here, also when a reply beyond the cap did have a status; that
      // status appears only in the error text.
      return {};
    }
    long status = 0;
    curl_easy_getinfo(post.Curl, CURLINFO_RESPONSE_CODE, &status);
    // The body goes as it came: how it is read (its character set, and
    // whether it carries its message escaped) is the reader's.
    const char* contentType = nullptr;
    if (curl_easy_getinfo(post.Curl, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType != nullptr) {
      // Copied, because the pointer belongs to the handle and does not outlive its reset.
      antwoordContentType_ = contentType;
    }
    laatsteStatus_ = status;
    if (status >= 200 && status <= 299) {
      antwoord = std::move(post.Antwoord);
    } else {
      // With any other status the body becomes the error text, so a SOAP fault sent with status
      // 500 is read through LaatsteFout, not from the return value.
      laatsteFout_ = std::move(post.Antwoord);
    }
  } catch (const EDatabaseError&) {
    // A settings row that cannot be read fails the request, not the post.
    throw;
  } catch (const std::exception& e) {
    antwoord.clear();
    laatsteFout_ = e.what();
    // An empty error text means success to the caller, so an exception without a message gets a
    // general one.
    if (laatsteFout_.empty()) laatsteFout_ = OnbekendeFout;
  } catch (...) {
    antwoord.clear();
    laatsteFout_ = OnbekendeFout;
  }
  return antwoord;
}

void TObjWebserviceVOSK::ZetSSL(TPost& post) {
  if (!AnsiStartsText("https", url_)) return;
  // The two values share one number: the first sets TLS 1.2 as the lowest version, the second
  // leaves the highest to the library.
  post.Zet(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_DEFAULT));
  post.Zet(CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 demands that the certificate names the host of the URL; VERIFYPEER alone checks
  // only the chain.
  post.Zet(CURLOPT_SSL_VERIFYHOST, 2L);
  // The client certificate goes first: with it on, a file given through ZetVertrouwdeCertificaten
  // is not used.
  if (clientCertificaat_) {
    // The server is trusted only through the CA file beside the certificate.
    post.Zet(CURLOPT_CAINFO, (Map() + std::string(CACertificaatBestand)).c_str());
    // Null drops the default certificate folder, which would otherwise be searched beside the CA
    // file.
    post.Zet(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    post.Zet(CURLOPT_SSL_CTX_FUNCTION, &TPost::SslContext);
    post.Zet(CURLOPT_SSL_CTX_DATA, this);
  } else if (vertrouwd_) {
    post.Zet(CURLOPT_CAINFO, vertrouwd_->c_str());
    post.Zet(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
}

void TObjWebserviceVOSK::ZetBasisAuthenticatie(TPost&) {
  // The endpoint gets no HTTP authentication: no user name or password is set.
}

void TObjWebserviceVOSK::ZetSoapAction(TPost& post) {
  // For example "Content-Type: text/xml; charset=ISO-8859-1" with media type text/xml.
  post.Kop("Content-Type: " + (contentType_.empty() ? std::string() : contentType_ + "; ") + "charset=" + charset_);
  if (!soapAction_.empty()) post.Kop("SOAPAction: \"" + soapAction_ + "\"");
  // An empty value removes a header libcurl would add of its own.
  post.Kop(accept_.empty() ? std::string("Accept:") : "Accept: " + accept_);
  // Stops libcurl from announcing a large body with "100-continue" and waiting for the server's
  // consent.
  post.Kop("Expect:");
  // Comes after the last Kop: before the first one Koppen is still null, and libcurl would get no
  // list.
  post.Zet(CURLOPT_HTTPHEADER, post.Koppen);
}

std::optional<TProxyKeuze> TObjWebserviceVOSK::ZetProxy(const TInstellingenLezer& lezer) const {
  // The two sources do not complement each other: with detection on and no proxy in the registry
  // the post goes direct, even when a PROXYSERVER row exists.
  return ProxyDetecteren(lezer) ? LeesProxyRegister() : LeesProxyInstellingen(lezer);
}

bool TObjWebserviceVOSK::ProxyDetecteren(const TInstellingenLezer& lezer) const {
  if (!lezer) return false;
  const std::optional<TInstellingRij> rij = lezer(ProxyInstellingSql("PROXYDETECTEREN"));
  return rij && AnsiSameText(rij->D1Logic, "T");
}

std::optional<TProxyKeuze> TObjWebserviceVOSK::LeesProxyRegister() const {
  const std::optional<TProxyAdres> adres =
      ProxyUitRegister(LeesRegisterBestand(registerBestand_ ? *registerBestand_ : ProxyRegisterBestand()));
  // The registry gives host and port only, so a proxy found there is used without a user name or
  // password.
  if (!adres || adres->Host.empty()) return std::nullopt;
  TProxyKeuze keuze;
  keuze.Host = adres->Host;
  keuze.Port = adres->Port;
  return keuze;
}

std::optional<TProxyKeuze> TObjWebserviceVOSK::LeesProxyInstellingen(const TInstellingenLezer& lezer) const {
  if (!lezer) return std::nullopt;
  const std::optional<TInstellingRij> server = lezer(ProxyInstellingSql("PROXYSERVER"));
  if (!server || server->DvString.empty()) return std::nullopt;
  TProxyKeuze keuze;
  keuze.Host = server->DvString;
  keuze.Port = server->DfNumber2;
  // The presence of the row switches authentication on, whatever its fields hold.
  if (const std::optional<TInstellingRij> auth = lezer(ProxyInstellingSql("BASISAUTHENTICATION", true))) {
    keuze.BasisAuthenticatie = true;
    keuze.Gebruiker = auth->DvString;
    keuze.Wachtwoord = auth->DvInfo;
  }
  return keuze;
}

std::string TObjWebserviceVOSK::GeefWachtwoord() const {
  std::string cipherTekst;
  // A cipher text given through ZetCertificaatWachtwoord goes before the configuration, which is
  // searched by the file name of the running module.
  if (wachtwoord_) {
    cipherTekst = *wachtwoord_;
  } else if (const auto configuratie = Configuratie().Snapshot()) {
    if (const auto webService = configuratie->ZoekWebService(ExtractFileName(OwnModuleFileName()))) {
      cipherTekst = webService->CertificaatWachtwoord;
    }
  }
  return Decrypt(cipherTekst);
}

// The result ends in a slash, because the callers paste a file name straight onto it.
std::string TObjWebserviceVOSK::Map() const {
  if (certificaatMap_) return IncludeTrailingSlash(NormalisePathSeparators(*certificaatMap_));
  return ExecutableFolder() + std::string(CertificaatMapNaam) + "/";
}

bool TObjWebserviceVOSK::LaadClientCertificaat(SSL_CTX* context) {
  // Drops errors left by earlier OpenSSL calls on this thread, which OpenSslFout would otherwise
  // report as the cause here.
  ERR_clear_error();
  const std::string map = Map();
  const std::string certificaat = map + std::string(ClientCertificaatBestand);
  const std::string sleutel = map + std::string(ClientSleutelBestand);
  // Reads a PEM file with the client's own certificate first and any intermediate ones after it.
  if (SSL_CTX_use_certificate_chain_file(context, certificaat.c_str()) != 1) {
    certificaatFout_ = "Het clientcertificaat " + certificaat + " kan niet worden gelezen: " + OpenSslFout();
    return false;
  }
  SSL_CTX_set_default_passwd_cb(context, &TPost::Wachtwoord);
  SSL_CTX_set_default_passwd_cb_userdata(context, this);
  const int geladen = SSL_CTX_use_PrivateKey_file(context, sleutel.c_str(), SSL_FILETYPE_PEM);
  // Taken away before the result is looked at, so on both outcomes the context keeps no pointer to
  // this object once the key has been read.
  SSL_CTX_set_default_passwd_cb(context, nullptr);
  SSL_CTX_set_default_passwd_cb_userdata(context, nullptr);
  if (geladen != 1) {
    certificaatFout_ = "De sleutel van het clientcertificaat " + sleutel + " kan niet worden geopend: " + OpenSslFout();
    return false;
  }
  if (SSL_CTX_check_private_key(context) != 1) {
    certificaatFout_ = "De sleutel " + sleutel + " hoort niet bij het clientcertificaat: " + OpenSslFout();
    return false;
  }
  return true;
}

// Cut before it is converted, so a large body costs no more than its first 200 bytes; a shorter
// one goes in whole.
std::string LogbaarBegin(std::string_view tekst) { return LogRegelTekst(tekst.substr(0, LogBeginLengte)); }
