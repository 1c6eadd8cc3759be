/*
 * Keeps a secret key in a file of the data directory and hashes serial numbers with HMAC-SHA-256
 * under that key, returning lowercase hex. FromDataDirectory reads the key if the file exists.
 * Otherwise it draws random bytes and creates the file exclusively, and if that creation fails it
 * rereads in case another instance wrote the file first. Instances sharing a directory therefore
 * turn a serial into the same text.
 */
#include "service/stores/serial_hash.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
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
  // The buffer is one byte larger than the key, so a file that is too long reads kKeyBytes + 1
  // bytes and is refused, just as a short one is.
  std::array<std::uint8_t, SerialHasher::kKeyBytes + 1> buffer{};
  const ssize_t got = ::read(fd, buffer.data(), buffer.size());
  ::close(fd);
  if (got != static_cast<ssize_t>(key.size())) throw SecretError(path, "does not hold a key");
  std::memcpy(key.data(), buffer.data(), key.size());
  return true;
}

// Mode 0600 keeps the key to the file's owner. fsync runs before the result is checked, so a key
// reported as written has reached the disk.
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
  // RAND_bytes returns 1 only on success. Any other result stops startup rather than using a zero
  // key.
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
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
  // An empty serial gives an empty hash. The SQLite store then keys the device as "obs:<rowid>",
  // so each such observation counts as a device of its own.
  if (serial.empty()) return {};
  std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
       reinterpret_cast<const unsigned char*>(serial.data()), serial.size(), digest.data(),
       &length);
  std::string hex = core::HexText(std::span<const std::uint8_t>(digest.data(), length));
  // Lowercasing makes the result lowercase whatever case HexText uses, so equal serials always
  // compare equal.
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return hex;
}

}  // namespace zentrova::service
