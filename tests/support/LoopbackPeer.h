// Peers on 127.0.0.1 for the outbound link: an HTTP(S) server that records
// what it received and answers from a script, a proxy that checks Basic
// authentication, and test certificates made with the openssl command.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "LoopbackListener.h"

typedef struct ssl_ctx_st SSL_CTX;

// Certificates made once per test process in a temporary folder: a CA, a
// server certificate for localhost and 127.0.0.1, one for another host, a
// server certificate of an untrusted CA, and a client certificate whose key
// is protected by PassPhrase.
struct TTestCertificaten {
  static const TTestCertificaten& Get();

  std::string Map;
  std::string CA;                   // trusted CA certificate
  std::string ServerCrt, ServerKey;  // CN localhost, SAN localhost and 127.0.0.1
  std::string AndereHostCrt, AndereHostKey;  // SAN elders.invalid only
  std::string OnbekendCrt, OnbekendKey;      // localhost, from a CA nobody trusts
  std::string ClientCrt, ClientKey;          // CN tava-client, key enciphered
  static constexpr std::string_view PassPhrase = "Geheim-123";
  static constexpr std::string_view ClientNaam = "tava-client";
};

// A listening socket on 127.0.0.1 with one thread that serves connections one
// at a time.
class TLoopbackServer {
 public:
  TLoopbackServer();
  virtual ~TLoopbackServer();
  TLoopbackServer(const TLoopbackServer&) = delete;
  TLoopbackServer& operator=(const TLoopbackServer&) = delete;

  int Port() const { return listener_.Port(); }
  std::string Url(std::string_view scheme = "http", std::string_view path = "/zaak") const;

 protected:
  // Starts serving; derived classes call it at the end of their constructor.
  void Start();
  // Stops serving and joins; derived classes call it first in their destructor.
  void Stop();
  const std::atomic<bool>& StopVlag() const { return stop_; }
  virtual void Behandel(int socket) = 0;

 private:
  TLoopbackListener listener_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// One request as the peer received it.
struct TOntvangen {
  std::string Methode, Doel, Versie;
  std::vector<std::pair<std::string, std::string>> Koppen;
  std::string Body;
  std::string ClientNaam;  // CN of the client certificate, when one was shown

  // The value of a header (name without regard to case); none when absent.
  std::optional<std::string> Kop(std::string_view naam) const;
};

// What the peer does with a request.
struct TScript {
  int Status = 200;
  std::string Body;
  std::vector<std::string> Koppen;  // extra header lines
  bool Stil = false;                // read the request and never answer
  std::size_t GroteBody = 0;        // answer this many bytes of "x" instead of Body
};

// Scripts of the common kinds: an answer with a status, body and extra
// header lines; silence; a body of that many bytes of "x".
inline TScript ScriptAntwoord(int status, std::string body, std::vector<std::string> koppen = {}) {
  TScript script;
  script.Status = status;
  script.Body = std::move(body);
  script.Koppen = std::move(koppen);
  return script;
}
inline TScript ScriptStil() {
  TScript script;
  script.Stil = true;
  return script;
}
inline TScript ScriptGroot(std::size_t bytes) {
  TScript script;
  script.GroteBody = bytes;
  return script;
}

struct TTlsInstelling {
  std::string Certificaat, Sleutel;
  std::string ClientCA;  // set: a client certificate of this CA is required
};

class TLoopbackPeer : public TLoopbackServer {
 public:
  explicit TLoopbackPeer(TScript script, std::optional<TTlsInstelling> tls = std::nullopt);
  ~TLoopbackPeer() override;

  std::vector<TOntvangen> Ontvangen() const;
  int Verbindingen() const { return verbindingen_; }

 protected:
  void Behandel(int socket) override;

 private:
  TScript script_;
  SSL_CTX* tls_ = nullptr;
  mutable std::mutex lock_;
  std::vector<TOntvangen> ontvangen_;
  std::atomic<int> verbindingen_{0};
};

// A forwarding HTTP proxy for loopback targets (absolute URLs and CONNECT).
// With credentials set it answers 407 unless Proxy-Authorization carries them.
class TLoopbackProxy : public TLoopbackServer {
 public:
  explicit TLoopbackProxy(std::string gebruiker = {}, std::string wachtwoord = {});
  ~TLoopbackProxy() override;

  struct TVerzoek {
    std::string Regel;  // the request line
    std::vector<std::pair<std::string, std::string>> Koppen;
    std::optional<std::string> Kop(std::string_view naam) const;
  };
  std::vector<TVerzoek> Verzoeken() const;

 protected:
  void Behandel(int socket) override;

 private:
  std::string verwacht_;  // "Basic ..." or empty
  mutable std::mutex lock_;
  std::vector<TVerzoek> verzoeken_;
};

// "Basic " and the base64 of "user:password".
std::string BasicAuthorization(std::string_view gebruiker, std::string_view wachtwoord);
