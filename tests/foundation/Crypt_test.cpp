/*
 * Pins down a hex-coded stream cipher with known answers, round trips and runs of the command-line
 * tool. Cipher constants pass through three layers: a text value is parsed into them, Encrypt and
 * Decrypt take them, and the tool picks them up from its environment. The last test closes the
 * circle by decrypting the tool's printed output in-process with the same constants.
 */
#include "Crypt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(Crypt, DecryptFollowsTheRunningKey) {
  // Worked by hand: K=0x1234, M=3, A=5.
  //   0x41 ^ 0x12 = 0x53 "S"; K = (0x1234 + 0x41) * 3 + 5 = 0x3764
  //   0x42 ^ 0x37 = 0x75 "u"
  const TCipherConstanten small{0x1234, 3, 5};
  EXPECT_EQ(Decrypt("4142", small), "Su");
  EXPECT_EQ(Decrypt("4142", small), Decrypt("4142", small));
  EXPECT_EQ(Decrypt("41423", small), "Su");  // a last single digit is ignored
  EXPECT_EQ(Decrypt("6f6F", small), Decrypt("6F6F", small));
  // The key wraps modulo 65,536: K = (0xFFFF + 0xFF) * 0xFFFF + 0xFFFF = 0xFF01.
  EXPECT_EQ(Decrypt("FF00", {0xFFFF, 0xFFFF, 0xFFFF}), std::string("\x00\xFF", 2));
}

TEST(Crypt, NonHexTextIsADecryptionError) {
  for (const char* text : {"jansen", "12G4", "12 34", "0x12", "ab-c", "4142\n"}) {
    EXPECT_EQ(Decrypt(text), "Decryption-Error") << text;
    EXPECT_FALSE(IsHex(text)) << text;
  }
  EXPECT_EQ(Decrypt(""), "");
  // One digit makes no pair, so nothing is decoded; it is still hex and therefore no error.
  EXPECT_EQ(Decrypt("7"), "");
  EXPECT_TRUE(IsHex("0123456789abcdefABCDEF"));
  EXPECT_EQ(HexToStr("4a6B7"), "Jk");
}

TEST(Crypt, EncryptIsUndoneByDecrypt) {
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes.push_back(static_cast<char>(b));
  // With {0, 0, 0} the key stays 0 and the cipher text is the plain bytes in hex; 65535 throughout
  // exercises the wrap at 16 bits.
  const TCipherConstanten constants[] = {DefaultCipherConstanten, {0, 0, 0}, {65535, 65535, 65535}, {7, 1, 0}};
  for (const auto& c : constants) {
    for (const std::string& plain : {std::string(), std::string("lumo_app"), std::string("p\xE9'\"=;x"), allBytes}) {
      const std::string cipher = Encrypt(plain, c);
      EXPECT_EQ(cipher.size(), plain.size() * 2);
      EXPECT_TRUE(IsHex(cipher));
      EXPECT_EQ(Decrypt(cipher, c), plain) << c.Key << "," << c.Multiplier << "," << c.Addend;
    }
  }
  // Both keys start with high byte 0, so the first cipher byte is 73 either way. The next keys are
  // (1 + 0x73) * 2 + 3 = 0x00EB and (4 + 0x73) * 5 + 6 = 0x0259, so the second bytes differ: 65
  // and 67.
  EXPECT_NE(Encrypt("secret", {1, 2, 3}), Encrypt("secret", {4, 5, 6}));
}

TEST(Crypt, CipherVariableFallsBackToTheDefaultsWhenMalformed) {
  struct Case {
    const char* value;
    TCipherConstanten expected;
  } cases[] = {
      {"1,2,3", {1, 2, 3}},
      {" 100 , 200 ,300 ", {100, 200, 300}},
      {"0,65535,0", {0, 65535, 0}},
      {nullptr, DefaultCipherConstanten},
      {"", DefaultCipherConstanten},
      {"1,2", DefaultCipherConstanten},
      {"1,2,3,4", DefaultCipherConstanten},
      {"65536,1,1", DefaultCipherConstanten},
      {"-1,2,3", DefaultCipherConstanten},
      {"a,b,c", DefaultCipherConstanten},
      {"1,,3", DefaultCipherConstanten},
      {"0x10,2,3", DefaultCipherConstanten},
      {"99999999999999999999,1,1", DefaultCipherConstanten},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseCipherConstanten(c.value), c.expected) << (c.value ? c.value : "(none)");
  }
}

namespace {
std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  // The closing line feed has to go, since Decrypt answers text that contains one with its error
  // text.
  if (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}
}  // namespace

TEST(Crypt, EncipherToolUsesTheConstantsOfItsEnvironment) {
  const std::string tool = ENCIPHER_TOOL;
  const std::string fromArgument = RunCommand("TAVA_CIPHER=11,22,33 '" + tool + "' 'geheim wachtwoord'");
  EXPECT_EQ(Decrypt(fromArgument, {11, 22, 33}), "geheim wachtwoord");
  const std::string fromInput = RunCommand("printf 'lumo\\r\\n' | TAVA_CIPHER=11,22,33 '" + tool + "'");
  EXPECT_EQ(Decrypt(fromInput, {11, 22, 33}), "lumo");
  // Unsetting the variable keeps a value inherited from the shell that runs the tests out of the
  // result.
  const std::string withDefaults = RunCommand("env -u TAVA_CIPHER '" + tool + "' lumo");
  EXPECT_EQ(Decrypt(withDefaults, DefaultCipherConstanten), "lumo");
}
