// The registry stand-in for the proxy: the export syntax, the rules for
// ProxyServer and ProxyEnable, and where the file lives.
#include "ProxyRegister.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "TempFolder.h"
#include "WebserviceVOSK.h"

namespace {

// The header ends in CRLF so that a test can append value lines straight after it. Values without
// a key header in front of them are not read.
const std::string kSleutel =
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings]\r\n";

using Bytes = std::vector<std::uint8_t>;

// One export covers every value form at once. The first key holds a ProxyServer that must not be
// picked up, and the wanted key is written in lower case, so key names have to match without
// regard to case.
TEST(LeesRegisterExport, KeepsEachValueWithItsType) {
  const TRegisterWaarden w = LeesRegisterExport(
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Andere Sleutel]\r\n"
      "\"ProxyServer\"=\"verkeerd:1\"\r\n\r\n"
      "[hkey_current_user\\software\\microsoft\\windows\\currentversion\\internet settings]\r\n"
      "; a comment\r\n"
      "\"Tekst\"=\"a \\\"b\\\" c\\\\d\"\r\n"
      "\"Getal\"=dword:0000001f\r\n"
      "\"Bytes\"=hex:01,00,\\\r\n"
      "  ff\r\n"
      "\"Uitgebreid\"=hex(2):25,00,41,00,00,00\r\n"
      "\"Getal4\"=hex(4):02,01,00,00\r\n"
      "\"Lijst\"=hex(7):41,00,00,00,00,00\r\n"
      "\"Kapot\"=dword:xyz\r\n"
      "\"Weg\"=\"x\"\r\n"
      "\"Weg\"=-\r\n"
      "@=\"standaard\"\r\n");
  EXPECT_EQ(w.Lees("tekst"), TRegisterWaarde(std::string("a \"b\" c\\d")));
  // Dword digits are hexadecimal: 1f is 31.
  EXPECT_EQ(w.Lees("GETAL"), TRegisterWaarde(std::uint32_t{31}));
  // A backslash at the end of a hex line continues the list on the next line, so ff becomes the
  // third byte.
  EXPECT_EQ(w.Lees("Bytes"), TRegisterWaarde(Bytes{1, 0, 255}));
  // The bytes of hex(2) are UTF-16LE text: 25 00 is '%', 41 00 is 'A', and the closing 00 00 is
  // left out of the result.
  EXPECT_EQ(w.Lees("Uitgebreid"), TRegisterWaarde(std::string("%A")));
  // The bytes of hex(4) are a number with the lowest byte first: 2 + 1 * 256 = 258.
  EXPECT_EQ(w.Lees("Getal4"), TRegisterWaarde(std::uint32_t{258}));
  EXPECT_EQ(w.Lees("Lijst"), std::nullopt);
  // A malformed number drops that one value; the lines after it are still read.
  EXPECT_EQ(w.Lees("Kapot"), std::nullopt);
  // The form "name"=- removes a value that was read earlier.
  EXPECT_EQ(w.Lees("Weg"), std::nullopt);
  // The default value, written as @, is stored under the empty name.
  EXPECT_EQ(w.Lees(""), TRegisterWaarde(std::string("standaard")));
  EXPECT_EQ(w.Lees("ProxyServer"), std::nullopt);  // of another key
}

TEST(LeesRegisterExport, ReadsTheUnicodeExportOfTheRegistryEditor) {
  const std::string tekst = "Windows Registry Editor Version 5.00\r\n\r\n" + kSleutel +
                            "\"ProxyServer\"=\"proxy.gemeente.local:8080\"\r\n\"ProxyEnable\"=dword:00000001\r\n";
  std::string utf16 = "\xFF\xFE";
  // Adding a zero byte to each character gives valid UTF-16LE only because the text is pure ASCII.
  for (char c : tekst) {
    utf16.push_back(c);
    utf16.push_back('\0');
  }
  const TRegisterWaarden w = LeesRegisterExport(utf16);
  EXPECT_EQ(w.Lees("ProxyServer"), TRegisterWaarde(std::string("proxy.gemeente.local:8080")));
  EXPECT_EQ(w.Lees("ProxyEnable"), TRegisterWaarde(std::uint32_t{1}));
  EXPECT_TRUE(LeesRegisterExport("").IsLeeg());
  EXPECT_TRUE(LeesRegisterExport("\"ProxyServer\"=\"buiten:1\"\n").IsLeeg());  // outside any key
}

// Text counts as off only for the known negative words, in either case; empty or unknown text
// means on. A number is compared as a whole, so 256 is on although its lowest byte is 0. For bytes
// the first one decides, and an empty list is on.
TEST(ProxyIngeschakeld, FollowsTheTypeOfTheValue) {
  const struct {
    TRegisterWaarde Waarde;
    bool Aan;
  } gevallen[] = {
      {std::string("yes"), true},       {std::string("TRUE"), true},     {std::string("t"), true},
      {std::string("Enabled"), true},   {std::string("1"), true},        {std::string("no"), false},
      {std::string("False"), false},    {std::string("F"), false},       {std::string("none"), false},
      {std::string("Disabled"), false}, {std::string("DISABLED"), false}, {std::string("0"), false},
      {std::string("misschien"), true}, {std::string(""), true},         {std::string("yes true"), true},
      {std::uint32_t{0}, false},        {std::uint32_t{1}, true},        {std::uint32_t{256}, true},
      {Bytes{0, 1}, false},             {Bytes{1, 0}, true},             {Bytes{}, true},
  };
  for (const auto& g : gevallen) {
    EXPECT_EQ(ProxyIngeschakeld(g.Waarde), g.Aan) << g.Waarde.index();
  }
}

// Port 80 is used when the text after the host is missing or not entirely a number: "proxy:8080:9"
// gives 80, not 8080. A missing ProxyEnable leaves the proxy on.
TEST(ProxyUitRegister, SplitsHostAndPort) {
  const struct {
    const char* Export;
    std::optional<TProxyAdres> Adres;
  } gevallen[] = {
      {"\"ProxyServer\"=\"proxy:8080\"", TProxyAdres{"proxy", 8080}},
      {"\"ProxyServer\"=\"proxy\"", TProxyAdres{"proxy", 80}},
      {"\"ProxyServer\"=\"proxy:abc\"", TProxyAdres{"proxy", 80}},
      {"\"ProxyServer\"=\"proxy:\"", TProxyAdres{"proxy", 80}},
      {"\"ProxyServer\"=\"proxy:8080:9\"", TProxyAdres{"proxy", 80}},
      {"\"ProxyServer\"=\"\"", std::nullopt},
      {"\"ProxyEnable\"=dword:00000001", std::nullopt},
      {"\"ProxyServer\"=\"proxy:3128\"\n\"ProxyEnable\"=dword:00000000", std::nullopt},
      {"\"ProxyServer\"=\"proxy:3128\"\n\"ProxyEnable\"=\"Disabled\"", std::nullopt},
      {"\"ProxyServer\"=\"proxy:3128\"\n\"ProxyEnable\"=\"onbekend\"", TProxyAdres{"proxy", 3128}},
      {"\"ProxyServer\"=\"proxy:3128\"\n\"ProxyEnable\"=hex:00", std::nullopt},
  };
  for (const auto& g : gevallen) {
    EXPECT_EQ(ProxyUitRegister(LeesRegisterExport(kSleutel + g.Export)), g.Adres) << g.Export;
  }
  // A ProxyServer of another type throws, unlike a missing or empty one, which just means no
  // proxy.
  EXPECT_THROW(ProxyUitRegister(LeesRegisterExport(kSleutel + "\"ProxyServer\"=dword:00000001")), std::runtime_error);
  EXPECT_THROW(ProxyUitRegister(LeesRegisterExport(kSleutel + "\"ProxyServer\"=hex:41")), std::runtime_error);
}

TEST(ProxyRegisterBestand, LivesInTheUsersConfigurationFolder) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // The old values are copied because setenv may invalidate the pointers that getenv returned.
  const std::optional<std::string> oudXdg = xdg ? std::optional<std::string>(xdg) : std::nullopt;
  const std::optional<std::string> oudHome = home ? std::optional<std::string>(home) : std::nullopt;

  setenv("XDG_CONFIG_HOME", "/srv/conf", 1);
  EXPECT_EQ(ProxyRegisterBestand(), "/srv/conf/tava/internet-settings.reg");
  // A relative XDG_CONFIG_HOME is ignored in favour of HOME, and the trailing slash of HOME must
  // not be doubled.
  setenv("XDG_CONFIG_HOME", "relatief", 1);
  setenv("HOME", "/home/tava/", 1);
  EXPECT_EQ(ProxyRegisterBestand(), "/home/tava/.config/tava/internet-settings.reg");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/tava", 1);
  EXPECT_EQ(ProxyRegisterBestand(), "/home/tava/.config/tava/internet-settings.reg");

  // The environment belongs to the whole process, so later tests would otherwise see these paths.
  oudXdg ? setenv("XDG_CONFIG_HOME", oudXdg->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
  oudHome ? setenv("HOME", oudHome->c_str(), 1) : unsetenv("HOME");

  TempFolder map;
  EXPECT_TRUE(LeesRegisterBestand(map.Path() + "ontbreekt.reg").IsLeeg());
  EXPECT_TRUE(LeesRegisterBestand("").IsLeeg());
  const std::string pad = map.Write("internet-settings.reg", kSleutel + "\"ProxyServer\"=\"p:1\"\n");
  EXPECT_EQ(LeesRegisterBestand(pad).Lees("ProxyServer"), TRegisterWaarde(std::string("p:1")));
}

// The text is "connect,post" in seconds, each from 1 to 3600, with blanks allowed around the
// numbers. One bad part discards both: "10,x" gives 30000 and 120000, not 10000 and 120000.
TEST(ParseLinkLimieten, ReadsSecondsOrKeepsTheDefaults) {
  const struct {
    const char* Waarde;
    long VerbindenMs, PostMs;
  } gevallen[] = {
      {nullptr, 30000, 120000}, {"", 30000, 120000},         {"10,60", 10000, 60000}, {" 5 , 7 ", 5000, 7000},
      {"10", 30000, 120000},    {"0,60", 30000, 120000},     {"10,x", 30000, 120000}, {"3601,10", 30000, 120000},
      {"-1,10", 30000, 120000}, {"1,3600", 1000, 3600000},
  };
  for (const auto& g : gevallen) {
    const TLinkLimieten l = ParseLinkLimieten(g.Waarde);
    // Streaming a null char pointer is undefined behaviour, hence the replacement text.
    EXPECT_EQ(l.VerbindenMs, g.VerbindenMs) << (g.Waarde ? g.Waarde : "null");
    EXPECT_EQ(l.PostMs, g.PostMs) << (g.Waarde ? g.Waarde : "null");
    EXPECT_EQ(l.MaxAntwoordBytes, TLinkLimieten().MaxAntwoordBytes);
  }
}

// Values from 1024 to 4194304 are accepted. Anything outside falls back to 1048576 rather than to
// the nearest bound: 4194305 gives 1048576.
TEST(ParseMaxAntwoordBytes, ReadsBytesOrKeepsTheDefault) {
  const struct {
    const char* Waarde;
    std::size_t Bytes;
  } gevallen[] = {
      {nullptr, 1048576},    {"", 1048576},          {"65536", 65536},          {" 4096 ", 4096},
      {"1024", 1024},        {"1023", 1048576},      {"4194304", 4194304},      {"4194305", 1048576},
      {"33554432", 1048576}, {"1e6", 1048576},       {"-5000", 1048576},
  };
  for (const auto& g : gevallen) {
    EXPECT_EQ(ParseMaxAntwoordBytes(g.Waarde), g.Bytes) << (g.Waarde ? g.Waarde : "null");
  }
}

}  // namespace
