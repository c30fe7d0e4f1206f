// SHA-256 (FIPS 180-4) of a byte string, in plain C++: the save's integrity hash needs nothing
// more, and a process that loads no crypto library starts quicker and stays smaller.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The 32-byte digest of `bytes`.
std::array<uint8_t, 32> Sha256(std::string_view bytes);
// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace engine
