// The cipher of the credentials in "TAVA.INI" (database user and password, the
// pass phrase of the TLS client key): a 16-bit running-key cipher over bytes,
// stored as hexadecimal text. It hides a credential from a casual reader of
// the file; it is no protection against someone who can run this code.
//
// Its three constants are settings of the host process: the environment
// variable TAVA_CIPHER="key,multiplier,addend" (decimal, each 0 to 65535).
// Without it, or with a value that does not read as three such numbers, the
// built-in defaults hold. Credentials must be enciphered with the same three
// values the service runs with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TCipherConstanten {
  std::uint16_t Key;
  std::uint16_t Multiplier;
  std::uint16_t Addend;

  friend bool operator==(const TCipherConstanten&, const TCipherConstanten&) = default;
};

inline constexpr const char* CipherVariable = "TAVA_CIPHER";
inline constexpr TCipherConstanten DefaultCipherConstanten{27437, 40503, 12011};

// The constants given by a value of TAVA_CIPHER; the defaults for a null, empty
// or malformed value.
TCipherConstanten ParseCipherConstanten(const char* value);
// The constants of this process: TAVA_CIPHER as it was at the first call.
const TCipherConstanten& CipherConstanten();

// The text of Decrypt's answer to cipher text that is not hexadecimal.
inline constexpr std::string_view DecryptionError = "Decryption-Error";

// True when every character is "0"-"9", "A"-"F" or "a"-"f" (so also for "").
bool IsHex(std::string_view text);
// Each pair of hex digits, from the left, as one byte; a last single digit is
// ignored. The text must be hexadecimal (IsHex).
std::string HexToStr(std::string_view hex);

// Deciphers a stored credential. Text with a character that is not a hex digit
// gives "Decryption-Error"; an empty text gives an empty result.
std::string Decrypt(std::string_view text, const TCipherConstanten& c = CipherConstanten());
// Enciphers a credential so that Decrypt with the same constants gives it
// back, as upper-case hexadecimal text. Used by the encipher tool only.
std::string Encrypt(std::string_view plain, const TCipherConstanten& c = CipherConstanten());
