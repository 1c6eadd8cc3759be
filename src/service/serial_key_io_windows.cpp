/*
 * Gives the key I/O on Windows with the same outcomes as the POSIX build: a missing file reads as
 * false, a file of the wrong size or an existing one throws. _wopen takes the path's wide string,
 * so a path is opened as it is, whatever its characters.
 */
#include <fcntl.h>
#include <gcrypt.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "service/serial_key_io.h"

// The Windows build: the C runtime's descriptors for the key file,
// libgcrypt for the random key and the keyed hash (Debian has no MinGW
// build of nettle).

namespace zentrova::service::key_io {

bool ReadKey(const std::filesystem::path& path, Key& key) {
  // _O_BINARY keeps the runtime from translating CR/LF bytes, which would change the key's bytes
  // and its size.
  const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    throw SecretError(path, std::string("cannot be read: ") + std::strerror(errno));
  }
  std::array<std::uint8_t, SerialHasher::kKeyBytes + 1> buffer{};
  const int got = ::_read(fd, buffer.data(), static_cast<unsigned>(buffer.size()));
  ::_close(fd);
  if (got != static_cast<int>(key.size())) throw SecretError(path, "does not hold a key");
  std::memcpy(key.data(), buffer.data(), key.size());
  return true;
}

void WriteKey(const std::filesystem::path& path, const Key& key) {
  // _O_EXCL fails with EEXIST when a file is there; _S_IREAD | _S_IWRITE only leaves the new file
  // not read-only.
  const int fd =
      ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) throw SecretError(path, std::string("cannot be created: ") + std::strerror(errno));
  const int written = ::_write(fd, key.data(), static_cast<unsigned>(key.size()));
  // _commit flushes the file to disk, as fsync does in the POSIX build.
  const bool synced = ::_commit(fd) == 0;
  ::_close(fd);
  if (written != static_cast<int>(key.size()) || !synced) {
    throw SecretError(path, "cannot be written");
  }
}

bool RandomKey(Key& key) {
  // gcry_randomize returns nothing and reports no shortage, so this build always answers true.
  gcry_randomize(key.data(), key.size(), GCRY_STRONG_RANDOM);
  return true;
}

Digest HmacSha256(const Key& key, std::string_view message) {
  gcry_md_hd_t handle = nullptr;
  // GCRY_MD_FLAG_HMAC makes the SHA-256 handle compute an HMAC once setkey has given it the key.
  if (gcry_md_open(&handle, GCRY_MD_SHA256, GCRY_MD_FLAG_HMAC) != 0) {
    throw std::runtime_error("HMAC-SHA-256 is not available");
  }
  gcry_md_setkey(handle, key.data(), key.size());
  gcry_md_write(handle, message.data(), message.size());
  Digest digest{};
  // gcry_md_read finalizes and returns a buffer owned by the handle, so the digest is copied out
  // before gcry_md_close frees it.
  std::memcpy(digest.data(), gcry_md_read(handle, GCRY_MD_SHA256), digest.size());
  gcry_md_close(handle);
  return digest;
}

}  // namespace zentrova::service::key_io
