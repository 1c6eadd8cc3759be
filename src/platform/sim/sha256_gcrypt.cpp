#include <gcrypt.h>

#include <array>

#include "platform/sim/hex.h"
#include "platform/sim/sha256.h"

namespace zentrova::platform::sim {

// libgcrypt on Windows, where Debian has no MinGW build of nettle.
std::string Sha256Hex(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kDigestBytes = 32;
  std::array<std::uint8_t, kDigestBytes> digest{};
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest.data(), bytes.data(), bytes.size());
  return FormatHexLower(digest);
}

}  // namespace zentrova::platform::sim
