#include "platform/sim/sha256.h"

#include <nettle/sha2.h>

#include <array>

#include "platform/sim/hex.h"

namespace zentrova::platform::sim {

// Nettle rather than OpenSSL: a small library that costs the program's
// start next to nothing, where libcrypto costs it milliseconds.
std::string Sha256Hex(std::span<const std::uint8_t> bytes) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), bytes.data());
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&context, digest.size(), digest.data());
  return FormatHexLower(digest);
}

}  // namespace zentrova::platform::sim
