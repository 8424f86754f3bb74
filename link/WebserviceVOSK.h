// The outbound SOAP client: posts one message text to the case system over
// HTTP or HTTPS and gives back the answer text or an error text. It logs
// nothing and raises only when a proxy row of the settings cannot be read.
//
// One client serves one post: create it, Instellen, ZetClientCertificaat,
// Verstuur, read LaatsteFout, destroy it. Every post uses a connection of its
// own; nothing is shared with other posts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ProxyInstellingen.h"
#include "ProxyRegister.h"

class TClientDataSet;
typedef struct ssl_ctx_st SSL_CTX;

// The bounds of one post.
struct TLinkLimieten {
  long VerbindenMs = 30000;   // connecting, TLS handshake included
  long PostMs = 120000;       // the whole post, from connecting to the last byte of the answer
  // The largest answer body taken in. A reply of the case system (Bv02, Fo02,
  // Du02, La01) is a few kB; 1 MiB leaves room for a long fault or an error
  // page, while every module place waiting on a reply at the cap holds no
  // more than a few hundred MB.
  std::size_t MaxAntwoordBytes = 1024u * 1024u;

  friend bool operator==(const TLinkLimieten&, const TLinkLimieten&) = default;
};

// The host's setting of the time-outs: environment variable TAVA_LINK_TIMEOUTS
// = "connect,post" in whole seconds (each 1 to 3600). Without it, or when it
// does not read as two such numbers, the defaults hold (30 and 120 seconds).
inline constexpr const char* LinkTimeoutVariable = "TAVA_LINK_TIMEOUTS";
TLinkLimieten ParseLinkLimieten(const char* waarde);
// The host's setting of the largest answer: environment variable
// TAVA_LINK_MAX_REPLY in bytes (1024 to 4194304). Without it, or when it
// does not read as such a number, the default holds (1 MiB).
inline constexpr const char* LinkMaxAntwoordVariable = "TAVA_LINK_MAX_REPLY";
std::size_t ParseMaxAntwoordBytes(const char* waarde);
// The limits of this process: TAVA_LINK_TIMEOUTS and TAVA_LINK_MAX_REPLY as
// they were at the first call.
const TLinkLimieten& LinkLimieten();

// How much of a reply's body a log line or a failure's reason shows.
inline constexpr std::size_t LogBeginLengte = 200;
// The start of a reply's body (LogBeginLengte bytes at most) as part of one
// log line: line ends and tabs as blanks, other control bytes (of a
// compressed or binary body) as "?".
std::string LogbaarBegin(std::string_view tekst);
// A reply's body that is gzip-compressed (its first bytes 1f 8b), and what a
// reason says of it: a post accepts no compressed reply.
inline bool IsGzip(std::string_view inhoud) { return inhoud.starts_with("\x1f\x8b"); }
inline constexpr std::string_view GzipNietGevraagd = " (gzip-gecomprimeerd, niet gevraagd)";

// The files of the client certificate, in the certificate folder.
inline constexpr std::string_view CertificaatMapNaam = "SelfSignedCertificaat";
inline constexpr std::string_view ClientCertificaatBestand = "ardvel.crt";
inline constexpr std::string_view ClientSleutelBestand = "ardvel.key";
inline constexpr std::string_view CACertificaatBestand = "ardvelCA.crt";

inline constexpr std::string_view VoskUserAgent = "Mozilla/3.0 (compatible; Ardvel)";

// The proxy a post goes through, as chosen from the settings or the registry.
struct TProxyKeuze {
  std::string Host;
  int Port = 0;
  bool BasisAuthenticatie = false;
  std::string Gebruiker;
  std::string Wachtwoord;
};

class TObjWebserviceVOSK {
 public:
  TObjWebserviceVOSK() = default;
  ~TObjWebserviceVOSK();
  TObjWebserviceVOSK(const TObjWebserviceVOSK&) = delete;
  TObjWebserviceVOSK& operator=(const TObjWebserviceVOSK&) = delete;

  // Sets up the connection and stores the endpoint, the SOAPAction value, the
  // charset, the media type and the Accept value (empty: no Accept header);
  // clears the last error.
  void Instellen(const std::string& url, const std::string& soapAction, const std::string& charset,
                 const std::string& contentType, const std::string& accept = {});
  // Stores the endpoint and the SOAPAction value and clears the last error.
  void ZetEindpunt(const std::string& url, const std::string& soapAction);
  // Presents the client certificate over TLS.
  void ZetClientCertificaat(bool aan) { clientCertificaat_ = aan; }

  // Posts the body; the answer text as received, or "" with the reason in
  // LaatsteFout.
  // With useProxy the proxy comes from the settings rows read through the
  // dataset (the data module's work dataset; null reads no rows).
  std::string Verstuur(const std::string& body, bool useProxy, TClientDataSet* dataset);
  // The same with the settings rows read by lezer (empty: no rows).
  std::string Verstuur(const std::string& body, bool useProxy, const TInstellingenLezer& lezer);

  // The error text of the last post; empty after a success.
  const std::string& LaatsteFout() const { return laatsteFout_; }
  // The Content-Type header of the last post's answer, whatever its status;
  // empty when it had none or no answer came.
  const std::string& AntwoordContentType() const { return antwoordContentType_; }
  // The HTTP status of the last post's reply; 0 when none came.
  long LaatsteStatus() const { return laatsteStatus_; }

  // The proxy of a post with useProxy: from the registry when the
  // PROXYDETECTEREN row says so, otherwise from the PROXYSERVER and
  // BASISAUTHENTICATION rows; none means a direct connection. Raises
  // std::runtime_error for a registry value of the wrong type.
  std::optional<TProxyKeuze> ZetProxy(const TInstellingenLezer& lezer) const;
  bool ProxyDetecteren(const TInstellingenLezer& lezer) const;
  std::optional<TProxyKeuze> LeesProxyRegister() const;
  std::optional<TProxyKeuze> LeesProxyInstellingen(const TInstellingenLezer& lezer) const;

  // The deciphered pass phrase of the client key: the given cipher text, or
  // else the CertificaatWachtwoord of the running module's web service.
  std::string GeefWachtwoord() const;

  // Settings of the surroundings; the defaults are those of the host process.
  // The folder of the client certificate files (default: the executable's
  // folder + "SelfSignedCertificaat/").
  void ZetCertificaatMap(std::string map) { certificaatMap_ = std::move(map); }
  // The cipher text of the key's pass phrase (default: from the configuration).
  void ZetCertificaatWachtwoord(std::string cipherTekst) { wachtwoord_ = std::move(cipherTekst); }
  // The trusted certificates for HTTPS without the client certificate
  // (default: the system's).
  void ZetVertrouwdeCertificaten(std::string bestand) { vertrouwd_ = std::move(bestand); }
  // The registry file (default: ProxyRegisterBestand()).
  void ZetRegisterBestand(std::string pad) { registerBestand_ = std::move(pad); }
  void ZetLimieten(const TLinkLimieten& limieten) { limieten_ = limieten; }

 private:
  struct TPost;
  void ZetSSL(TPost& post);
  void ZetBasisAuthenticatie(TPost& post);
  void ZetSoapAction(TPost& post);
  // Loads the client certificate and key into the TLS context; the pass
  // phrase is asked through GeefWachtwoord.
  bool LaadClientCertificaat(SSL_CTX* context);
  std::string Map() const;

  void* http_ = nullptr;  // the connection (a libcurl easy handle), made by Instellen
  std::string url_;
  std::string soapAction_;
  std::string laatsteFout_;
  std::string antwoordContentType_;
  long laatsteStatus_ = 0;
  std::string charset_ = "ISO-8859-1";
  std::string contentType_;
  std::string accept_;
  bool clientCertificaat_ = false;

  std::optional<std::string> certificaatMap_;
  std::optional<std::string> wachtwoord_;
  std::optional<std::string> vertrouwd_;
  std::optional<std::string> registerBestand_;
  std::optional<TLinkLimieten> limieten_;
  std::string certificaatFout_;  // why the client certificate could not be loaded
};
