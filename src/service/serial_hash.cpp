/*
 * Loads the serial-hash key from the data directory, or generates and stores one through the
 * key_io helpers, and hashes serials with HMAC-SHA-256 into lower-case hex.
 */
#include "service/serial_hash.h"

#include "core/text.h"
#include "platform/ascii_case.h"
#include "service/serial_key_io.h"

namespace zentrova::service {

SerialHasher SerialHasher::FromDataDirectory(const std::filesystem::path& dataDir) {
  const std::filesystem::path path = dataDir / std::string(kSecretFileName);
  key_io::Key key{};
  if (key_io::ReadKey(path, key)) return SerialHasher(key);
  if (!key_io::RandomKey(key)) {
    throw key_io::SecretError(path, "cannot be generated: no random bytes");
  }
  try {
    key_io::WriteKey(path, key);
  } catch (const std::runtime_error&) {
    // Another instance may have written it first.
    if (key_io::ReadKey(path, key)) return SerialHasher(key);
    throw;
  }
  return SerialHasher(key);
}

std::string SerialHasher::Hash(std::string_view serial) const {
  if (serial.empty()) return {};
  return platform::ToAsciiLower(core::HexText(key_io::HmacSha256(key_, serial)));
}

}  // namespace zentrova::service
