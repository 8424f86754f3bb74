// tava-encipher: enciphers a credential (database user or password, the pass
// phrase of the TLS client key) for "TAVA.INI".
//
//   tava-encipher TEXT      enciphers TEXT
//   tava-encipher           enciphers the first line read from standard input
//                           (keeps the credential out of the shell history and
//                           the process list)
//
// Prints the cipher text as hexadecimal on one line. It uses the cipher
// constants of TAVA_CIPHER, as the service does: run it with the same value
// the web server runs with.
#include <cstring>
#include <iostream>
#include <string>

#include "Crypt.h"

namespace {

int Usage() {
  std::cerr << "usage: tava-encipher [TEXT]\n"
               "Enciphers TEXT, or the first line of standard input, for TAVA.INI.\n"
               "The cipher constants come from the environment variable "
            << CipherVariable << "=\"key,multiplier,addend\".\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string plain;
  if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    Usage();
    return 0;
  }
  if (argc == 2) {
    plain = argv[1];
  } else if (argc == 1) {
    if (!std::getline(std::cin, plain) && plain.empty()) {
      std::cerr << "tava-encipher: nothing read from standard input\n";
      return 1;
    }
    if (!plain.empty() && plain.back() == '\r') plain.pop_back();
  } else {
    return Usage();
  }
  std::cout << Encrypt(plain) << '\n';
  return std::cout.good() ? 0 : 1;
}
