/*
 * Turns stored hexadecimal text into plain bytes and back by XOR with the high byte of a 16-bit
 * key that changes after each byte. Both directions advance the key with the cipher byte, which is
 * why the same three constants undo the encryption. The constants come from the environment once
 * per process, unless a caller passes its own.
 */
#include "Crypt.h"

#include <charconv>
#include <cstdlib>

#include "TextUtils.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The running key after one cipher byte, modulo 65,536.
std::uint16_t NextKey(std::uint16_t key, unsigned char cipherByte, const TCipherConstanten& c) {
  // Unsigned arithmetic is needed: the product can pass 32 bits, and its wrap-around leaves the
  // low 16 bits, the only ones kept, correct.
  return static_cast<std::uint16_t>((static_cast<unsigned>(key) + cipherByte) * c.Multiplier +
                                    c.Addend);
}

// Accepts plain digits with blanks around them; a sign, trailing text such as "12x" or a value
// such as 70000 is refused, and out is then left alone.
bool ReadUint16(std::string_view part, std::uint16_t& out) {
  const std::string trimmed = TrimBlanks(part);
  const std::string_view text(trimmed);
  unsigned value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty() || value > 0xFFFF) return false;
  out = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

TCipherConstanten ParseCipherConstanten(const char* value) {
  if (value == nullptr) return DefaultCipherConstanten;
  const std::string_view text(value);
  const std::size_t first = text.find(',');
  const std::size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
  if (second == std::string_view::npos) return DefaultCipherConstanten;
  // All three numbers must read, or none is used. A fourth number fails too, because the last part
  // runs to the end of the text.
  TCipherConstanten result{};
  if (!ReadUint16(text.substr(0, first), result.Key) ||
      !ReadUint16(text.substr(first + 1, second - first - 1), result.Multiplier) ||
      !ReadUint16(text.substr(second + 1), result.Addend)) {
    return DefaultCipherConstanten;
  }
  return result;
}

const TCipherConstanten& CipherConstanten() {
  static const TCipherConstanten constants = ParseCipherConstanten(std::getenv(CipherVariable));
  return constants;
}

bool IsHex(std::string_view text) {
  for (const char c : text) {
    if (HexValue(c) < 0) return false;
  }
  return true;
}

std::string HexToStr(std::string_view hex) {
  std::string result;
  result.reserve(hex.size() / 2);
  // Testing i + 1 skips a last single digit: "4A6" gives one byte, 4 * 16 + 10 = 74.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    result.push_back(static_cast<char>(HexValue(hex[i]) * 16 + HexValue(hex[i + 1])));
  }
  return result;
}

std::string Decrypt(std::string_view text, const TCipherConstanten& c) {
  if (!IsHex(text)) return std::string(DecryptionError);
  std::string bytes = HexToStr(text);
  std::uint16_t key = c.Key;
  for (char& ch : bytes) {
    // Saved before ch is overwritten, because the next key depends on the cipher byte and not on
    // the plain one.
    const auto cipherByte = static_cast<unsigned char>(ch);
    ch = static_cast<char>(cipherByte ^ (key >> 8));
    key = NextKey(key, cipherByte, c);
  }
  return bytes;
}

// With key 512, multiplier 3 and addend 4, "AA" becomes "4347": 65 xor 2 is 67 (43 hex), the key
// becomes (512 + 67) * 3 + 4 = 1741, and 65 xor 6 is 71 (47 hex).
std::string Encrypt(std::string_view plain, const TCipherConstanten& c) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(plain.size() * 2);
  std::uint16_t key = c.Key;
  for (const char ch : plain) {
    const auto cipherByte = static_cast<unsigned char>(static_cast<unsigned char>(ch) ^ (key >> 8));
    hex.push_back(Digits[cipherByte >> 4]);
    hex.push_back(Digits[cipherByte & 0x0F]);
    key = NextKey(key, cipherByte, c);
  }
  return hex;
}
