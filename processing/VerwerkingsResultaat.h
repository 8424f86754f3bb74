// The result of a message handler, which decides the answer to the request.
#pragma once

#include <cstdint>

enum class TVerwerkingsResultaat : std::uint8_t {
  // The case system answered with something that matches no known message
  // code: a fault answer without fault code and fault string.
  NietHerkend = 0,
  // A fault: a fault answer with the fault code and fault string.
  Fout = 1,
  // Accepted: an acknowledgement (Bv02, or Bv03 in StUF-LVO mode).
  Geaccepteerd = 2,
  // The case system gave neither an answer nor an error: a fault answer
  // saying that the connection with the case system failed.
  GeenVerbinding = 3,
};
