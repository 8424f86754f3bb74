// The kind of a request and the result of its handling.
#pragma once

#include <cstdint>

// What a request is.
enum TBerichtSoort : std::uint8_t {
  bsOnbekend = 0,
  bsZakLk02 = 1,            // case notification of the case system
  bsNieuweZaak = 2,         // internal message, actie A
  bsWijzigZaak = 3,         // internal message, actie W
  bsAanbiedenDocument = 4,  // internal message, actie D
  bsAanvragenBarcode = 5,   // internal message, actie B
  bsEdcLk02 = 6,            // document notification of the case system
  bsZakLa01 = 7             // answered like an unknown request
};

// The result of a handler, which decides the answer.
enum TVerwerkingsResultaat : std::uint8_t {
  vrOnbekendAntwoord = 0,  // the case system's answer matched no known message code
  vrFout = 1,              // fault
  vrGeaccepteerd = 2,      // accepted
  vrGeenAntwoord = 3       // the case system gave neither an answer nor an error
};
