#pragma once
// Serial numbers are kept only as a keyed hash (HMAC-SHA-256). The key is a
// secret generated at first start into the data directory, readable by the
// service's user only; no key is built into the program.

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zentrova::service {

class SerialHasher {
 public:
  static constexpr std::size_t kKeyBytes = 32;

  explicit SerialHasher(const std::array<std::uint8_t, kKeyBytes>& key) : key_(key) {}

  // Reads the key file `secret` in `dataDir`, creating it (mode 0600, fresh
  // random bytes) when it is not there. Throws std::runtime_error when the
  // file cannot be made or has the wrong size.
  static SerialHasher FromDataDirectory(const std::filesystem::path& dataDir);

  // Lower-case hex of the keyed hash; an empty serial gives an empty text.
  std::string Hash(std::string_view serial) const;

 private:
  std::array<std::uint8_t, kKeyBytes> key_;
};

inline constexpr std::string_view kSecretFileName = "secret";

}  // namespace zentrova::service
