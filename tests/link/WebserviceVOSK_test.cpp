// The SOAP client against real peers on 127.0.0.1: what the peer received and
// what the client gave back, for each peer behaviour and setting.
#include "WebserviceVOSK.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "Configuratie.h"
#include "Crypt.h"
#include "LoopbackPeer.h"
#include "ModulePath.h"
#include "TavaIni.h"
#include "TempFolder.h"

namespace {

// The byte E9 is é in ISO-8859-1 and is not valid UTF-8 here. Together with the line break and the
// entity it shows that the client posts the bytes unchanged, without converting or escaping them
// again.
const std::string kBody = "<soap:Envelope><soap:Body><zakLk01>caf\xE9\r\n&amp;</zakLk01></soap:Body></soap:Envelope>";
// The spaces in front, the line break at the end and the entities are there to show that a fault
// body reaches the error text untrimmed and still escaped.
const std::string kFault =
    "  <soap:Envelope><soap:Body><soap:Fault><faultcode>StUF055</faultcode>"
    "<faultstring>a &lt; b</faultstring></soap:Fault></soap:Body></soap:Envelope>\r\n";

enum class TPeerSoort { Http, Https, HttpsMetClientCert, HttpsAndereHost, HttpsOnbekendeCA, Niemand };

// A folder that stands for the executable's folder, with the client
// certificate files where the client looks for them.
struct TExeMap {
  TempFolder Map;
  TExeMap() {
    const TTestCertificaten& c = TTestCertificaten::Get();
    Map.MakeFolder("SelfSignedCertificaat");
    // The files are copied, not linked to, because some cases delete them from this folder; the
    // shared test certificates must survive that.
    for (const auto& [van, naar] : std::map<std::string, std::string>{
             {c.ClientCrt, "ardvel.crt"}, {c.ClientKey, "ardvel.key"}, {c.CA, "ardvelCA.crt"}}) {
      std::filesystem::copy_file(van, CertificaatMap() + naar);
    }
  }
  // The path ends in a slash because callers paste the file name directly behind it.
  std::string CertificaatMap() const { return Map.Path() + "SelfSignedCertificaat/"; }
};

// The third field of the TLS settings is the CA for client certificates. When it is filled in, the
// peer demands a certificate from the client; when it is empty, the peer asks for none.
std::unique_ptr<TLoopbackPeer> MaakPeer(TPeerSoort soort, const TScript& script) {
  const TTestCertificaten& c = TTestCertificaten::Get();
  switch (soort) {
    // Niemand also starts a real peer, since the test needs a port number that was just in use
    // before it shuts the peer down.
    case TPeerSoort::Http:
    case TPeerSoort::Niemand:
      return std::make_unique<TLoopbackPeer>(script);
    case TPeerSoort::Https:
      return std::make_unique<TLoopbackPeer>(script, TTlsInstelling{c.ServerCrt, c.ServerKey, ""});
    case TPeerSoort::HttpsMetClientCert:
      return std::make_unique<TLoopbackPeer>(script, TTlsInstelling{c.ServerCrt, c.ServerKey, c.CA});
    case TPeerSoort::HttpsAndereHost:
      return std::make_unique<TLoopbackPeer>(script, TTlsInstelling{c.AndereHostCrt, c.AndereHostKey, ""});
    case TPeerSoort::HttpsOnbekendeCA:
      return std::make_unique<TLoopbackPeer>(script, TTlsInstelling{c.OnbekendCrt, c.OnbekendKey, ""});
  }
  // Reached only for a value outside the enumeration, as every enumerator returns above.
  return nullptr;
}

// A client set up as the post routine sets it up, bound to the test's folders.
std::unique_ptr<TObjWebserviceVOSK> MaakClient(const TExeMap& exe, const std::string& url,
                                               const std::string& soapAction = "urn:zkn:zakLk01",
                                               const std::string& charset = "ISO-8859-1",
                                               const std::string& contentType = "text/xml") {
  auto client = std::make_unique<TObjWebserviceVOSK>();
  client->Instellen(url, soapAction, charset, contentType, "");
  client->ZetCertificaatMap(exe.CertificaatMap());
  // The client takes the pass phrase in enciphered form, so a plain one must go through Encrypt
  // first.
  client->ZetCertificaatWachtwoord(Encrypt(TTestCertificaten::PassPhrase));
  // Without this the client would refuse the certificates of the test servers. The peer with the
  // unknown CA stays outside this trust, which is what its cases rely on.
  client->ZetVertrouwdeCertificaten(TTestCertificaten::Get().CA);
  // This file is not created, so a test does not depend on a registry file of the user who runs
  // it. Tests that need one set another path afterwards.
  client->ZetRegisterBestand(exe.Map.Path() + "geen-register.reg");
  return client;
}

// Settings rows as the data module would give them, by statement.
struct TInstellingen {
  // The key is the full text of the statement, so a row is found only when the client asks with
  // exactly the same text.
  std::map<std::string, TInstellingRij> Rijen;
  std::vector<std::string> Gevraagd;
  // The returned function keeps a pointer to this object. The object must therefore outlive the
  // reader and stay in place while the reader is in use.
  TInstellingenLezer Lezer() {
    return [this](const std::string& sql) -> std::optional<TInstellingRij> {
      // Recorded before the lookup, so that statements without a row show up in the list as well.
      Gevraagd.push_back(sql);
      const auto it = Rijen.find(sql);
      if (it == Rijen.end()) return std::nullopt;
      return it->second;
    };
  }
};

// One row of the peer table: how the peer behaves, how the client is changed before the post, and
// what must come out on both sides.
struct TGeval {
  std::string Naam;
  TPeerSoort Peer;
  TScript Script;
  bool ClientCertificaat = false;
  // Runs after the normal set-up and right before the post, so it can override any setting or
  // remove certificate files. It may be empty.
  std::function<void(TObjWebserviceVOSK&, TExeMap&, const std::string& url)> Aanpassing;
  // Expected.
  std::string Antwoord;
  // An empty string demands that there is no error text at all, which differs from leaving the
  // value out.
  std::optional<std::string> Fout;  // none: any text that is not empty
  int Verzoeken = 1;                // requests the peer got
  std::string FoutBevat;            // a part of the error text
};

// Lets the test framework print a case by its name in messages instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const TGeval& g) { return os << g.Naam; }




// The short post limit makes the silent peer end after about 300 ms instead of the default of
// 120000 ms.
void KorteLimieten(TObjWebserviceVOSK& client, TExeMap&, const std::string&) {
  TLinkLimieten limieten;
  limieten.VerbindenMs = 2000;
  limieten.PostMs = 300;
  client.ZetLimieten(limieten);
}

class PeerTest : public ::testing::TestWithParam<TGeval> {};

// The case sets up a peer and a client, posts once, and then compares both ends: the answer and
// error text of the client first, the recorded request of the peer after that.
TEST_P(PeerTest, PostsAndReportsAsThePeerAnswers) {
  const TGeval& g = GetParam();
  TExeMap exe;
  std::unique_ptr<TLoopbackPeer> peer = MaakPeer(g.Peer, g.Script);
  std::string url = peer->Url(g.Peer == TPeerSoort::Http || g.Peer == TPeerSoort::Niemand ? "http" : "https");
  if (g.Peer == TPeerSoort::Niemand) {
    // The port has to be read before the reset, because the peer is gone after it. The null
    // pointer later tells the test to skip the checks on received requests.
    const int poort = peer->Port();
    peer.reset();  // the port is free again: nothing listens there
    url = "http://127.0.0.1:" + std::to_string(poort) + "/zaak";
  }
  auto client = MaakClient(exe, url);
  client->ZetClientCertificaat(g.ClientCertificaat);
  // Comes last so that a case has the final say over the defaults, including the client
  // certificate switch set just above.
  if (g.Aanpassing) g.Aanpassing(*client, exe, url);

  const auto start = std::chrono::steady_clock::now();
  const std::string antwoord = client->Verstuur(kBody, false, TInstellingenLezer());
  // Never without end: a silent peer ends at the time-out of the post.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));

  EXPECT_EQ(antwoord, g.Antwoord);
  if (g.Fout) {
    EXPECT_EQ(client->LaatsteFout(), *g.Fout);
  } else {
    EXPECT_FALSE(client->LaatsteFout().empty());
  }
  if (!g.FoutBevat.empty()) {
    EXPECT_NE(client->LaatsteFout().find(g.FoutBevat), std::string::npos) << client->LaatsteFout();
  }
  // Checked for every case, because an error about the key file must not carry the pass phrase
  // into text that is shown or logged.
  EXPECT_EQ(client->LaatsteFout().find(TTestCertificaten::PassPhrase), std::string::npos);
  if (!peer) return;
  const std::vector<TOntvangen> ontvangen = peer->Ontvangen();
  // Counts requests, not connections: a peer whose TLS handshake failed has received 0. The
  // assertion stops the test on a mismatch, before the first request is looked at.
  ASSERT_EQ(static_cast<int>(ontvangen.size()), g.Verzoeken);
  if (ontvangen.empty()) return;
  const TOntvangen& r = ontvangen.front();
  EXPECT_EQ(r.Methode, "POST");
  EXPECT_EQ(r.Doel, "/zaak");
  EXPECT_EQ(r.Versie, "HTTP/1.0");
  // The comparison is byte for byte, so any change of encoding or line ends on the way would show
  // here.
  EXPECT_EQ(r.Body, kBody);
  EXPECT_EQ(r.Kop("SOAPAction"), "\"urn:zkn:zakLk01\"");
  EXPECT_EQ(r.Kop("Content-Type"), "text/xml; charset=ISO-8859-1");
  EXPECT_EQ(r.Kop("User-Agent"), "Mozilla/3.0 (compatible; Ardvel)");
  // Kop gives no value for a header that was not sent, so these three lines check that the client
  // adds none of them.
  EXPECT_EQ(r.Kop("Accept"), std::nullopt);
  EXPECT_EQ(r.Kop("Expect"), std::nullopt);
  EXPECT_EQ(r.Kop("Authorization"), std::nullopt);
  // A certificate is presented only to a peer that asks for one; elsewhere the name must be empty
  // even when the switch is on.
  EXPECT_EQ(r.ClientNaam, g.Peer == TPeerSoort::HttpsMetClientCert ? TTestCertificaten::ClientNaam : "");
}

// The fields go by position: name, peer, script, certificate switch, change, answer, error, number
// of requests, part of the error. A 200 reply puts its body in the answer; the other statuses here
// leave the answer empty and put the body in the error text. Thus 302 with "moved" gives "" and
// "moved" after 1 request. A reply above the cap yields neither body: 8 * 1024 * 1024 = 8388608
// bytes exceeds the default of 1048576. Cases that fail during the handshake or while loading the
// certificate expect 0 requests.
const TGeval kGevallen[] = {
    // The reader of the reply unescapes it, once.
    {"Ok200GivesTheBodyAsReceived", TPeerSoort::Http, ScriptAntwoord(200, "<a>x &lt;y&gt; &quot;z&quot; &amp;amp;<br/>"),
     false, {}, "<a>x &lt;y&gt; &quot;z&quot; &amp;amp;<br/>", "", 1, ""},
    {"Status500GivesTheFaultBodyAsWritten", TPeerSoort::Http, ScriptAntwoord(500, kFault), false, {}, "", kFault, 1, ""},
    {"Status500EmptyGivesNothing", TPeerSoort::Http, ScriptAntwoord(500, ""), false, {}, "", "", 1, ""},
    {"RedirectIsNotFollowed", TPeerSoort::Http, ScriptAntwoord(302, "moved", {"Location: /elders"}), false, {}, "", "moved",
     1, ""},
    {"NoContent204", TPeerSoort::Http, ScriptAntwoord(204, ""), false, {}, "", "", 1, ""},
    {"Empty200", TPeerSoort::Http, ScriptAntwoord(200, ""), false, {}, "", "", 1, ""},
    {"OversizedReplyIsRefused", TPeerSoort::Http, ScriptGroot(8u * 1024u * 1024u), false, {}, "", std::nullopt, 1,
     "groter dan 1048576 bytes"},
    {"OversizedReplyUnderASmallCap", TPeerSoort::Http, ScriptAntwoord(500, std::string(5000, 'f')), false,
     [](TObjWebserviceVOSK& c, TExeMap&, const std::string&) {
       // A fresh object keeps the default time limits and lowers only the cap. The error body of
       // 5000 bytes is above 4096, so the cap is shown to hold for error replies too.
       TLinkLimieten l;
       l.MaxAntwoordBytes = 4096;
       c.ZetLimieten(l);
     },
     "", std::nullopt, 1, "groter dan 4096 bytes"},
    {"SilentPeerEndsAtTheTimeOut", TPeerSoort::Http, ScriptStil(), false, KorteLimieten, "", std::nullopt, 1, ""},
    {"NothingListening", TPeerSoort::Niemand, ScriptAntwoord(200, "x"), false, {}, "", std::nullopt, 0, ""},
    {"HttpsWithSystemTrust", TPeerSoort::Https, ScriptAntwoord(200, "<ok/>"), false, {}, "<ok/>", "", 1, ""},
    {"HttpsSchemeInCapitals", TPeerSoort::Https, ScriptAntwoord(200, "<ok/>"), false,
     [](TObjWebserviceVOSK& c, TExeMap&, const std::string& url) { c.ZetEindpunt("HTTPS" + url.substr(5), "urn:zkn:zakLk01"); },
     "<ok/>", "", 1, ""},
    {"HttpsWithClientCertificate", TPeerSoort::HttpsMetClientCert, ScriptAntwoord(200, "<ok/>"), true, {}, "<ok/>", "", 1,
     ""},
    {"PeerWantsACertificateThatIsOff", TPeerSoort::HttpsMetClientCert, ScriptAntwoord(200, "<ok/>"), false, {}, "",
     std::nullopt, 0, ""},
    {"ServerFromAnUntrustedCA", TPeerSoort::HttpsOnbekendeCA, ScriptAntwoord(200, "<ok/>"), true, {}, "", std::nullopt, 0,
     ""},
    {"ServerFromAnUntrustedCAWithoutClientCertificate", TPeerSoort::HttpsOnbekendeCA, ScriptAntwoord(200, "<ok/>"), false,
     {}, "", std::nullopt, 0, ""},
    {"ServerCertificateForAnotherHost", TPeerSoort::HttpsAndereHost, ScriptAntwoord(200, "<ok/>"), true, {}, "",
     std::nullopt, 0, ""},
    {"WrongPassPhrase", TPeerSoort::HttpsMetClientCert, ScriptAntwoord(200, "<ok/>"), true,
     [](TObjWebserviceVOSK& c, TExeMap&, const std::string&) { c.ZetCertificaatWachtwoord(Encrypt("verkeerd")); }, "", std::nullopt, 0,
     "ardvel.key"},
    {"MissingKeyFile", TPeerSoort::HttpsMetClientCert, ScriptAntwoord(200, "<ok/>"), true,
     [](TObjWebserviceVOSK&, TExeMap& e, const std::string&) { std::filesystem::remove(e.CertificaatMap() + "ardvel.key"); }, "",
     std::nullopt, 0, "ardvel.key"},
    {"MissingCAFile", TPeerSoort::HttpsMetClientCert, ScriptAntwoord(200, "<ok/>"), true,
     [](TObjWebserviceVOSK&, TExeMap& e, const std::string&) { std::filesystem::remove(e.CertificaatMap() + "ardvelCA.crt"); }, "",
     std::nullopt, 0, ""},
    {"PlainHttpNeverLoadsTheCertificate", TPeerSoort::Http, ScriptAntwoord(200, "<ok/>"), true,
     [](TObjWebserviceVOSK&, TExeMap& e, const std::string&) { std::filesystem::remove_all(e.CertificaatMap()); }, "<ok/>", "", 1, ""},
};

// The case name becomes part of the test name, so it has to be unique in the table and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Peers, PeerTest, ::testing::ValuesIn(kGevallen),
                         [](const ::testing::TestParamInfo<TGeval>& p) { return p.param.Naam; });

// Proxy choice, end to end: the settings rows and the registry file decide
// whether the post goes through the proxy and with which credentials.
struct TProxyGeval {
  std::string Naam;
  bool Https = false;
  bool ProxyEistInlog = false;  // the proxy wants user "tava", password "p@ss:w"
  std::vector<std::pair<std::string, TInstellingRij>> Rijen;  // by statement; port -1 is the proxy's
  std::string Register;                                      // the registry file; "{poort}" is the proxy's port
  // Passed to the post as its proxy switch. When it is off, the client must not read a single
  // settings row.
  bool UseProxy = true;
  // Expected.
  bool DoorProxy = false;
  // No value means that the proxy must have received no credentials header.
  std::optional<std::string> ProxyAuthorization;
  // An empty answer also means that the request must not have reached the peer.
  std::string Antwoord;
  std::string Fout;
  // The order and the length both matter: they show which source was consulted and where the
  // search stopped.
  std::vector<std::string> Gevraagd;  // the statements read, in order
};

std::ostream& operator<<(std::ostream& os, const TProxyGeval& g) { return os << g.Naam; }

// The statements come from the same function the client is expected to use, so the test rows are
// found without repeating the SQL here.
const std::string kDetecteren = ProxyInstellingSql("PROXYDETECTEREN");
const std::string kServer = ProxyInstellingSql("PROXYSERVER");
const std::string kInlog = ProxyInstellingSql("BASISAUTHENTICATION", true);

// The fields change meaning with the row. In the server row the first text is the host and the
// number is the port; in the login row the texts are user, switch and password; in the detection
// row only the switch counts.
TInstellingRij Rij(std::string dvString, std::string d1Logic, int dfNumber2 = 0, std::string dvInfo = {}) {
  return TInstellingRij{std::move(dvString), std::move(d1Logic), dfNumber2, std::move(dvInfo)};
}

class ProxyTest : public ::testing::TestWithParam<TProxyGeval> {};

// Both the peer and the proxy record what they receive, so the route is proved from two sides:
// whether the proxy saw a request, and whether the message arrived at the peer.
TEST_P(ProxyTest, GoesThroughTheChosenProxy) {
  const TProxyGeval& g = GetParam();
  TExeMap exe;
  const TTestCertificaten& c = TTestCertificaten::Get();
  TLoopbackPeer peer(ScriptAntwoord(200, "<ok/>"),
                     g.Https ? std::optional<TTlsInstelling>(TTlsInstelling{c.ServerCrt, c.ServerKey, ""}) : std::nullopt);
  // Both branches are temporaries of the same type, so the proxy is built directly in place and is
  // neither copied nor moved.
  TLoopbackProxy proxy = g.ProxyEistInlog ? TLoopbackProxy("tava", "p@ss:w") : TLoopbackProxy();
  auto client = MaakClient(exe, peer.Url(g.Https ? "https" : "http"));
  TInstellingen instellingen;
  // The row is taken by value because the table is constant and shared; only the copy gets the
  // real port.
  for (auto [sql, rij] : g.Rijen) {
    // The proxy's port is known only once it runs, hence the -1 in the table.
    if (rij.DfNumber2 == -1) rij.DfNumber2 = proxy.Port();
    instellingen.Rijen[sql] = rij;
  }
  if (!g.Register.empty()) {
    std::string tekst = g.Register;
    const std::size_t plek = tekst.find("{poort}");
    // The 7 is the length of "{poort}". Only the first occurrence is replaced.
    if (plek != std::string::npos) tekst.replace(plek, 7, std::to_string(proxy.Port()));
    // Replaces the path to a file that does not exist, which MaakClient had set.
    client->ZetRegisterBestand(exe.Map.Write("internet-settings.reg", tekst));
  }

  EXPECT_EQ(client->Verstuur(kBody, g.UseProxy, instellingen.Lezer()), g.Antwoord);
  if (g.Fout == "*") {
    EXPECT_FALSE(client->LaatsteFout().empty());
  } else {
    EXPECT_EQ(client->LaatsteFout(), g.Fout);
  }
  EXPECT_EQ(instellingen.Gevraagd, g.Gevraagd);
  const auto verzoeken = proxy.Verzoeken();
  // Must be an assertion that stops the test, since the code below takes the first element.
  ASSERT_EQ(verzoeken.size(), g.DoorProxy ? 1u : 0u);
  if (g.DoorProxy) {
    const std::string doel = "127.0.0.1:" + std::to_string(peer.Port());
    // A search from the end limited to position 0 is a test for "starts with". A plain post gives
    // the proxy the full URL, while TLS gives it a CONNECT with only host and port.
    EXPECT_EQ(verzoeken[0].Regel.rfind(g.Https ? "CONNECT " + doel : "POST http://" + doel + "/zaak", 0), 0u)
        << verzoeken[0].Regel;
    EXPECT_EQ(verzoeken[0].Kop("Proxy-Authorization"), g.ProxyAuthorization);
    // Through a tunnel the proxy sees no header of the message itself.
    EXPECT_EQ(verzoeken[0].Kop("SOAPAction").has_value(), !g.Https);
  }
  const auto ontvangen = peer.Ontvangen();
  ASSERT_EQ(ontvangen.size(), g.Antwoord.empty() ? 0u : 1u);
  if (!ontvangen.empty()) {
    EXPECT_EQ(ontvangen[0].Kop("SOAPAction"), "\"urn:zkn:zakLk01\"");
    // The credentials are meant for the proxy alone and must not travel on to the peer.
    EXPECT_EQ(ontvangen[0].Kop("Proxy-Authorization"), std::nullopt);
  }
}

// Ends in CRLF so that a case can append a ProxyEnable line.
const std::string kRegister =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings]\r\n"
    "\"ProxyServer\"=\"127.0.0.1:{poort}\"\r\n";

// With detection on ("T" or "t") only the registry file decides: the server row with port 1 is
// ignored and neither it nor the login row is read. A missing file or a disabled proxy then means
// a direct connection. With detection off, the server row comes next, and the login row is read
// only if a server row exists. Port 0 is refused after all three reads, so "Ongeldige proxypoort
// 0" comes with three statements. A refused port or a wrong registry type ends the post; the
// client does not fall back to a direct connection.
const TProxyGeval kProxyGevallen[] = {
    {"SettingsRowsWithLogin", false, true,
     {{kServer, Rij("127.0.0.1", "", -1)}, {kInlog, Rij("tava", "T", 0, "p@ss:w")}}, "", true, true,
     BasicAuthorization("tava", "p@ss:w"), "<ok/>", "", {kDetecteren, kServer, kInlog}},
    {"SettingsRowsWithLoginOverTls", true, true,
     {{kServer, Rij("127.0.0.1", "", -1)}, {kInlog, Rij("tava", "T", 0, "p@ss:w")}}, "", true, true,
     BasicAuthorization("tava", "p@ss:w"), "<ok/>", "", {kDetecteren, kServer, kInlog}},
    {"LoginRowNotSwitchedOnSendsNoCredentials", false, true, {{kServer, Rij("127.0.0.1", "", -1)}}, "", true, true,
     std::nullopt, "", "proxy authentication required", {kDetecteren, kServer, kInlog}},
    {"WithoutServerRowTheConnectionIsDirect", false, false, {{kInlog, Rij("tava", "T", 0, "p@ss:w")}}, "", true,
     false, std::nullopt, "<ok/>", "", {kDetecteren, kServer}},
    {"ProxySwitchedOffReadsNoRows", false, false, {{kServer, Rij("127.0.0.1", "", -1)}}, "", false, false,
     std::nullopt, "<ok/>", "", {}},
    {"InvalidProxyPort", false, false, {{kServer, Rij("127.0.0.1", "", 0)}}, "", true, false, std::nullopt, "",
     "Ongeldige proxypoort 0", {kDetecteren, kServer, kInlog}},
    {"RegistryWhenDetectionIsOn", false, false,
     {{kDetecteren, Rij("", "t")}, {kServer, Rij("elders.invalid", "", 1)}, {kInlog, Rij("tava", "T", 0, "x")}},
     kRegister + "\"ProxyEnable\"=dword:00000001\r\n", true, true, std::nullopt, "<ok/>", "", {kDetecteren}},
    {"RegistryOverTls", true, false, {{kDetecteren, Rij("", "T")}}, kRegister, true, true, std::nullopt, "<ok/>", "",
     {kDetecteren}},
    {"RegistryProxyDisabled", false, false, {{kDetecteren, Rij("", "T")}},
     kRegister + "\"ProxyEnable\"=\"Disabled\"\r\n", true, false, std::nullopt, "<ok/>", "", {kDetecteren}},
    {"RegistryFileMissing", false, false, {{kDetecteren, Rij("", "T")}}, "", true, false, std::nullopt, "<ok/>", "",
     {kDetecteren}},
    {"RegistryServerOfTheWrongType", false, false, {{kDetecteren, Rij("", "T")}},
     "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings]\n"
     "\"ProxyServer\"=dword:00000050\n",
     true, false, std::nullopt, "", "Ongeldig gegevenstype voor 'ProxyServer'", {kDetecteren}},
};

INSTANTIATE_TEST_SUITE_P(Proxies, ProxyTest, ::testing::ValuesIn(kProxyGevallen),
                         [](const ::testing::TestParamInfo<TProxyGeval>& p) { return p.param.Naam; });

// Sets environment variables for one test and puts the old values back.
class TOmgeving {
 public:
  void Zet(const char* naam, const std::string& waarde) {
    // The old value is copied before setenv runs, because that call may invalidate the pointer.
    const char* oud = std::getenv(naam);
    oud_.emplace_back(naam, oud ? std::optional<std::string>(oud) : std::nullopt);
    setenv(naam, waarde.c_str(), 1);
  }
  ~TOmgeving() {
    // Going backwards matters when a name was set twice: the oldest value is put back last and
    // remains.
    for (auto it = oud_.rbegin(); it != oud_.rend(); ++it) {
      // A variable that did not exist is removed again, which is not the same as setting it to an
      // empty text.
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> oud_;
};

// The first post must go direct although the environment names a proxy, and the second must use
// the proxy from the settings row. Afterwards the environment's proxy has seen nothing.
TEST(WebserviceVOSK, IgnoresProxiesOfTheEnvironment) {
  TExeMap exe;
  TLoopbackPeer peer(ScriptAntwoord(200, "<ok/>"));
  TLoopbackProxy proxy;
  TLoopbackProxy omgevingsProxy;
  TOmgeving omgeving;
  // Both spellings are set because programs differ in which one they read.
  for (const char* naam : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    omgeving.Zet(naam, omgevingsProxy.Url("http", "/"));
  }
  // The value "*" asks programs to bypass proxies for every host. It must not switch off the proxy
  // chosen through the settings.
  omgeving.Zet("no_proxy", "*");
  omgeving.Zet("NO_PROXY", "*");

  auto client = MaakClient(exe, peer.Url());
  EXPECT_EQ(client->Verstuur(kBody, false, TInstellingenLezer()), "<ok/>");
  TInstellingen instellingen;
  instellingen.Rijen[kServer] = Rij("127.0.0.1", "", proxy.Port());
  EXPECT_EQ(client->Verstuur(kBody, true, instellingen.Lezer()), "<ok/>");

  EXPECT_TRUE(omgevingsProxy.Verzoeken().empty());
  EXPECT_EQ(proxy.Verzoeken().size(), 1u);
  // Both posts end at the peer, one directly and one through the proxy.
  EXPECT_EQ(peer.Ontvangen().size(), 2u);
}

TEST(WebserviceVOSK, HeadersFollowSoapActionContentTypeAndCharset) {
  TExeMap exe;
  TLoopbackPeer peer(ScriptAntwoord(200, "<ok/>"));
  // An empty action leaves the header out, and any other action is sent between double quotes. An
  // empty content type leaves only the charset part, without a separator in front.
  struct {
    std::string SoapAction, Charset, ContentType;
    std::optional<std::string> SoapActionKop;
    std::string ContentTypeKop;
  } const gevallen[] = {
      {"", "ISO-8859-1", "text/xml", std::nullopt, "text/xml; charset=ISO-8859-1"},
      {"urn:a b", "UTF-8", "", "\"urn:a b\"", "charset=UTF-8"},
      {"http://www.egem.nl/StUF/sector/zkn/0310/genereerZaakIdentificatie_Di02", "UTF-8", "application/soap+xml",
       "\"http://www.egem.nl/StUF/sector/zkn/0310/genereerZaakIdentificatie_Di02\"",
       "application/soap+xml; charset=UTF-8"},
  };
  for (const auto& g : gevallen) {
    auto client = MaakClient(exe, peer.Url(), g.SoapAction, g.Charset, g.ContentType);
    EXPECT_EQ(client->Verstuur(kBody, false, TInstellingenLezer()), "<ok/>");
  }
  const auto ontvangen = peer.Ontvangen();
  ASSERT_EQ(ontvangen.size(), std::size(gevallen));
  // The posts were made one after another, so request i belongs to case i.
  for (std::size_t i = 0; i < ontvangen.size(); ++i) {
    EXPECT_EQ(ontvangen[i].Kop("SOAPAction"), gevallen[i].SoapActionKop);
    EXPECT_EQ(ontvangen[i].Kop("Content-Type"), gevallen[i].ContentTypeKop);
  }
}

TEST(WebserviceVOSK, RefusesWhatCouldEscapeTheRequest) {
  TExeMap exe;
  TLoopbackPeer peer(ScriptAntwoord(200, "<ok/>"));
  // The file really exists, so an empty answer cannot be explained by a missing file: the scheme
  // itself must be refused.
  const std::string bestand = exe.Map.Write("geheim.xml", "<geheim/>");
  const struct {
    std::string Url, SoapAction, Charset;
  } gevallen[] = {
      {"file://" + bestand, "a", "UTF-8"},
      {"ftp://127.0.0.1:" + std::to_string(peer.Port()) + "/zaak", "a", "UTF-8"},
      {peer.Url(), "a\r\nX-Extra: 1", "UTF-8"},
      {peer.Url(), "a", "UTF-8\r\nX-Extra: 1"},
      {peer.Url() + "\r\nX-Extra: 1", "a", "UTF-8"},
  };
  // Each row spoils one input: a scheme other than HTTP, or a line break in the action, the
  // charset or the URL that would otherwise start a header of its own.
  for (const auto& g : gevallen) {
    auto client = MaakClient(exe, g.Url, g.SoapAction, g.Charset);
    EXPECT_EQ(client->Verstuur(kBody, false, TInstellingenLezer()), "") << g.Url;
    EXPECT_FALSE(client->LaatsteFout().empty()) << g.Url;
  }
  // Counts connections rather than requests, so the refusal has to come before the client connects
  // at all.
  EXPECT_EQ(peer.Verbindingen(), 0);
}

// Without set-up both the answer and the error text stay empty. That is the same pair as after an
// empty 200 reply, so a caller cannot tell the two apart from these values.
TEST(WebserviceVOSK, WithoutSetUpNothingIsPosted) {
  TObjWebserviceVOSK client;
  EXPECT_EQ(client.Verstuur(kBody, false, TInstellingenLezer()), "");
  EXPECT_EQ(client.LaatsteFout(), "");
}

TEST(WebserviceVOSK, OneClientPostsAgainAndClearsTheLastError) {
  TExeMap exe;
  TLoopbackPeer fout(ScriptAntwoord(500, "fout"));
  TLoopbackPeer goed(ScriptAntwoord(200, "<ok/>"));
  auto client = MaakClient(exe, fout.Url());
  EXPECT_EQ(client->Verstuur(kBody, false, TInstellingenLezer()), "");
  EXPECT_EQ(client->LaatsteFout(), "fout");
  client->ZetEindpunt(goed.Url(), "urn:zkn:zakLk01");
  // Setting a new end point already clears the old error, before the next post is made.
  EXPECT_EQ(client->LaatsteFout(), "");
  EXPECT_EQ(client->Verstuur(kBody, false, TInstellingenLezer()), "<ok/>");
  EXPECT_EQ(client->LaatsteFout(), "");
}

TEST(WebserviceVOSK, PassPhraseComesFromTheRunningModulesWebService) {
  // The module's web service in "TAVA.INI" carries the enciphered pass phrase.
  TExeMap exe;
  // The configuration is tied to the binary that runs the test, so the service entry must carry
  // that binary's own name.
  const std::string module = ExtractFileName(OwnModuleFileName());
  exe.Map.Write("WebServices/" + module + ".so", "module");
  TTavaIni ini;
  TWebService link;
  link.Omschrijving = "Link";
  link.Dll = module + ".so";
  link.CertificaatWachtwoord = Encrypt(TTestCertificaten::PassPhrase);
  ini.Diensten.emplace_back("Link", link);
  ini.Schrijf(exe.Map.Path());
  // The folder has to be set before Load, which is given only a file name.
  Configuratie().SetExePath(exe.Map.Path());
  ASSERT_TRUE(Configuratie().Load("TAVA.INI"));

  const TTestCertificaten& c = TTestCertificaten::Get();
  TLoopbackPeer peer(ScriptAntwoord(200, "<ok/>"), TTlsInstelling{c.ServerCrt, c.ServerKey, c.CA});
  // MaakClient is not used here because it sets a pass phrase itself; in this test it has to come
  // from the loaded configuration.
  TObjWebserviceVOSK client;
  client.Instellen(peer.Url("https"), "a", "UTF-8", "text/xml");
  client.ZetCertificaatMap(exe.CertificaatMap());
  client.ZetClientCertificaat(true);
  // The value is stored enciphered in the file and comes back in plain form.
  EXPECT_EQ(client.GeefWachtwoord(), TTestCertificaten::PassPhrase);
  EXPECT_EQ(client.Verstuur(kBody, false, TInstellingenLezer()), "<ok/>") << client.LaatsteFout();
  ASSERT_EQ(peer.Ontvangen().size(), 1u);
  // The name seen by the peer proves that the key was opened with that pass phrase and the
  // certificate was presented.
  EXPECT_EQ(peer.Ontvangen()[0].ClientNaam, TTestCertificaten::ClientNaam);
}

}  // namespace
