/*
 * Implements the key I/O on Linux: POSIX descriptors for the key file, the kernel's getrandom for
 * a fresh key, and nettle's HMAC-SHA-256 for the keyed hash.
 */
#include <fcntl.h>
#include <nettle/hmac.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "service/serial_key_io.h"

namespace zentrova::service::key_io {

bool ReadKey(const std::filesystem::path& path, Key& key) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    throw SecretError(path, std::string("cannot be read: ") + std::strerror(errno));
  }
  // One byte larger than a key, so a single read can tell an oversized file apart: with N-byte
  // keys, a file of N+1 bytes or more reads N+1 and throws.
  std::array<std::uint8_t, SerialHasher::kKeyBytes + 1> buffer{};
  const ssize_t got = ::read(fd, buffer.data(), buffer.size());
  ::close(fd);
  // A short file, an empty one or a failed read (-1) throws here too.
  if (got != static_cast<ssize_t>(key.size())) throw SecretError(path, "does not hold a key");
  std::memcpy(key.data(), buffer.data(), key.size());
  return true;
}

void WriteKey(const std::filesystem::path& path, const Key& key) {
  // O_EXCL makes open fail with EEXIST when the file already exists, so a key already written is
  // never replaced.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw SecretError(path, std::string("cannot be created: ") + std::strerror(errno));
  const ssize_t written = ::write(fd, key.data(), key.size());
  // Both results are checked only after close, so the descriptor is closed whether or not the
  // write or the sync failed.
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (written != static_cast<ssize_t>(key.size()) || !synced) {
    throw SecretError(path, "cannot be written");
  }
}

bool RandomKey(Key& key) {
  // Flags 0 draw from the urandom source and block until it is seeded; a short or failed call
  // gives false.
  return ::getrandom(key.data(), key.size(), 0) == static_cast<ssize_t>(key.size());
}

// Nettle, which the programs load anyway: the keyed hash costs no library
// of its own.
Digest HmacSha256(const Key& key, std::string_view message) {
  static_assert(SHA256_DIGEST_SIZE == kDigestBytes);
  hmac_sha256_ctx context;
  hmac_sha256_set_key(&context, key.size(), key.data());
  hmac_sha256_update(&context, message.size(),
                     reinterpret_cast<const std::uint8_t*>(message.data()));
  Digest digest{};
  hmac_sha256_digest(&context, digest.size(), digest.data());
  return digest;
}

}  // namespace zentrova::service::key_io
