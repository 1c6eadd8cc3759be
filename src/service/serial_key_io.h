#pragma once
// What the serial hasher needs from the system: the key file, fresh random
// bytes and HMAC-SHA-256. One file per system gives them (nettle and POSIX
// descriptors on Linux, libgcrypt and the C runtime on Windows); the steps
// that use them are shared.

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "service/serial_hash.h"

namespace zentrova::service::key_io {

using Key = std::array<std::uint8_t, SerialHasher::kKeyBytes>;
inline constexpr std::size_t kDigestBytes = 32;
using Digest = std::array<std::uint8_t, kDigestBytes>;

inline std::runtime_error SecretError(const std::filesystem::path& path, const std::string& what) {
  return std::runtime_error("the serial-hash secret " + path.string() + " " + what);
}

// Exactly the key's bytes, or false when the file is not there. Throws
// when it is there but unreadable or of another size.
bool ReadKey(const std::filesystem::path& path, Key& key);

// Creates the file exclusively (two instances starting at once cannot both
// write a key), readable by its owner only, and syncs it. Throws on failure.
void WriteKey(const std::filesystem::path& path, const Key& key);

// Fresh random bytes from the system; false when it has none to give.
bool RandomKey(Key& key);

Digest HmacSha256(const Key& key, std::string_view message);

}  // namespace zentrova::service::key_io
