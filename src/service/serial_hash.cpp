#include "service/serial_hash.h"

#include <fcntl.h>
#include <nettle/hmac.h>
#include <nettle/sha2.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/text.h"

namespace zentrova::service {

namespace {

using Key = std::array<std::uint8_t, SerialHasher::kKeyBytes>;

std::runtime_error SecretError(const std::filesystem::path& path, const std::string& what) {
  return std::runtime_error("the serial-hash secret " + path.string() + " " + what);
}

// Exactly the key's bytes, or nothing when the file is not there.
bool ReadKey(const std::filesystem::path& path, Key& key) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    throw SecretError(path, std::string("cannot be read: ") + std::strerror(errno));
  }
  std::array<std::uint8_t, SerialHasher::kKeyBytes + 1> buffer{};
  const ssize_t got = ::read(fd, buffer.data(), buffer.size());
  ::close(fd);
  if (got != static_cast<ssize_t>(key.size())) throw SecretError(path, "does not hold a key");
  std::memcpy(key.data(), buffer.data(), key.size());
  return true;
}

void WriteKey(const std::filesystem::path& path, const Key& key) {
  // O_EXCL: two instances starting at once cannot both write a key.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw SecretError(path, std::string("cannot be created: ") + std::strerror(errno));
  const ssize_t written = ::write(fd, key.data(), key.size());
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (written != static_cast<ssize_t>(key.size()) || !synced) {
    throw SecretError(path, "cannot be written");
  }
}

}  // namespace

SerialHasher SerialHasher::FromDataDirectory(const std::filesystem::path& dataDir) {
  const std::filesystem::path path = dataDir / std::string(kSecretFileName);
  Key key{};
  if (ReadKey(path, key)) return SerialHasher(key);
  if (::getrandom(key.data(), key.size(), 0) != static_cast<ssize_t>(key.size())) {
    throw SecretError(path, "cannot be generated: no random bytes");
  }
  try {
    WriteKey(path, key);
  } catch (const std::runtime_error&) {
    // Another instance may have written it first.
    if (ReadKey(path, key)) return SerialHasher(key);
    throw;
  }
  return SerialHasher(key);
}

std::string SerialHasher::Hash(std::string_view serial) const {
  if (serial.empty()) return {};
  // HMAC-SHA-256 from nettle, which the programs load anyway: the keyed
  // hash costs no library of its own.
  hmac_sha256_ctx context;
  hmac_sha256_set_key(&context, key_.size(), key_.data());
  hmac_sha256_update(&context, serial.size(), reinterpret_cast<const std::uint8_t*>(serial.data()));
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
  hmac_sha256_digest(&context, digest.size(), digest.data());
  std::string hex = core::HexText(digest);
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return hex;
}

}  // namespace zentrova::service
