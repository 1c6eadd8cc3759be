/*
 * Gives the Windows definitions of SerialHasher's loader and hash, using local key-file helpers on
 * C runtime descriptors and libgcrypt. A missing key file makes FromDataDirectory generate strong
 * random bytes and create the file exclusively. A lost creation race is settled by reading the
 * other instance's key.
 */
#include <fcntl.h>
#include <gcrypt.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/text.h"
#include "service/serial_hash.h"

namespace zentrova::service {

// The Windows build: libgcrypt for the keyed hash and the random key, the
// C runtime's descriptors for the key file.

namespace {

using Key = std::array<std::uint8_t, SerialHasher::kKeyBytes>;

std::runtime_error SecretError(const std::filesystem::path& path, const std::string& what) {
  return std::runtime_error("the serial-hash secret " + path.string() + " " + what);
}

bool ReadKey(const std::filesystem::path& path, Key& key) {
  const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    // A missing file gives false, which tells the caller to create the key; any other open error
    // throws.
    if (errno == ENOENT) return false;
    throw SecretError(path, std::string("cannot be read: ") + std::strerror(errno));
  }
  // The buffer is one byte larger than a key, so a file that is too long reads 33 bytes and is
  // refused just like a short one.
  std::array<std::uint8_t, SerialHasher::kKeyBytes + 1> buffer{};
  const int got = ::_read(fd, buffer.data(), static_cast<unsigned>(buffer.size()));
  ::_close(fd);
  if (got != static_cast<int>(key.size())) throw SecretError(path, "does not hold a key");
  std::memcpy(key.data(), buffer.data(), key.size());
  return true;
}

void WriteKey(const std::filesystem::path& path, const Key& key) {
  // _O_EXCL: two instances starting at once cannot both write a key.
  const int fd =
      ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) throw SecretError(path, std::string("cannot be created: ") + std::strerror(errno));
  const int written = ::_write(fd, key.data(), static_cast<unsigned>(key.size()));
  // The key is committed to disk before it is used, so that hashes are not made with a key that a
  // crash could lose.
  const bool synced = ::_commit(fd) == 0;
  ::_close(fd);
  if (written != static_cast<int>(key.size()) || !synced)
    throw SecretError(path, "cannot be written");
}

}  // namespace

SerialHasher SerialHasher::FromDataDirectory(const std::filesystem::path& dataDir) {
  const std::filesystem::path path = dataDir / std::string(kSecretFileName);
  Key key{};
  if (ReadKey(path, key)) return SerialHasher(key);
  // GCRY_STRONG_RANDOM draws from libgcrypt's strong random pool.
  gcry_randomize(key.data(), key.size(), GCRY_STRONG_RANDOM);
  try {
    WriteKey(path, key);
  } catch (const std::runtime_error&) {
    if (ReadKey(path, key)) return SerialHasher(key);
    throw;
  }
  return SerialHasher(key);
}

std::string SerialHasher::Hash(std::string_view serial) const {
  if (serial.empty()) return {};
  gcry_md_hd_t handle = nullptr;
  // A failure to open the HMAC handle throws instead of returning an unkeyed hash.
  if (gcry_md_open(&handle, GCRY_MD_SHA256, GCRY_MD_FLAG_HMAC) != 0) {
    throw std::runtime_error("HMAC-SHA-256 is not available");
  }
  gcry_md_setkey(handle, key_.data(), key_.size());
  gcry_md_write(handle, serial.data(), serial.size());
  constexpr std::size_t kDigestBytes = 32;
  std::array<std::uint8_t, kDigestBytes> digest{};
  // The digest is copied out before gcry_md_close, because libgcrypt frees the buffer that
  // gcry_md_read returns when the handle is closed.
  std::memcpy(digest.data(), gcry_md_read(handle, GCRY_MD_SHA256), digest.size());
  gcry_md_close(handle);
  std::string hex = core::HexText(digest);
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return hex;
}

}  // namespace zentrova::service
