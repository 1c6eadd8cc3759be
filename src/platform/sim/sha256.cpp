#include "platform/sim/sha256.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

#include "platform/sim/hex.h"

namespace zentrova::platform::sim {

std::string Sha256Hex(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 digest failed");
  }
  return FormatHexLower(std::span<const std::uint8_t>(digest.data(), length));
}

}  // namespace zentrova::platform::sim
