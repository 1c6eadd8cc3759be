/*
 * Stores the capacity journal in one file. Windows and POSIX each have their own append and
 * removal, and both are flushed to the disk before they return. The file also finds the per-user
 * data folder from the environment and names each disk's journal file by a hash of the disk's
 * identity.
 */
#include "app/journal_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zentrova::app {

namespace {

#ifdef _WIN32

bool AppendDurably(const std::filesystem::path& path, std::string_view bytes) {
  // FILE_FLAG_WRITE_THROUGH together with FlushFileBuffers makes the append durable. Share mode 0
  // keeps other handles off the file while it is open, and OPEN_ALWAYS creates it if missing.
  HANDLE file = CreateFileW(path.wstring().c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  while (ok && !bytes.empty()) {
    DWORD wrote = 0;
    // Each WriteFile asks for at most 1 << 30 bytes, so the count fits a DWORD. Writing zero bytes
    // counts as failure, so the loop cannot spin forever.
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    ok = WriteFile(file, bytes.data(), ask, &wrote, nullptr) && wrote > 0;
    bytes.remove_prefix(wrote);
  }
  ok = ok && FlushFileBuffers(file);
  // The handle is closed whether or not the writes succeeded.
  CloseHandle(file);
  return ok;
}

bool RemoveDurably(const std::filesystem::path& path) {
  // A file that is already gone counts as removed.
  return DeleteFileW(path.wstring().c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

#else

// A new directory entry is on the disk only once its directory is synced.
bool SyncDirectory(const std::filesystem::path& dir) {
  const int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

bool AppendDurably(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ec;
  // Whether the file is new decides whether its directory must also be synced after the append.
  const bool created = !std::filesystem::exists(path, ec);
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  while (ok && !bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    ok = n > 0;
    // After a partial write, the loop writes again from where it stopped.
    if (ok) bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ok = ok && fsync(fd) == 0;
  // close runs even after a failed fsync, and a failed close also fails the append.
  ok = close(fd) == 0 && ok;
  return ok && (!created || SyncDirectory(path.parent_path()));
}

bool RemoveDurably(const std::filesystem::path& path) {
  // Unlinking a missing file is not an error, but the directory is synced either way.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  return SyncDirectory(path.parent_path());
}

#endif

std::string Hex64(std::uint64_t v) {
  char text[17];
  // Zero-padded to 16 hex digits: 255 becomes "00000000000000ff".
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

}  // namespace

std::optional<std::string> JournalFile::Load() {
  std::ifstream in(path_, std::ios::binary);
  // Returns nullopt when the file cannot be opened, and a missing file is one such case.
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool JournalFile::Append(std::string_view bytes) { return AppendDurably(path_, bytes); }

bool JournalFile::Remove() { return RemoveDurably(path_); }

std::filesystem::path DefaultDataFolder() {
#ifdef _WIN32
  if (const char* local = std::getenv("LOCALAPPDATA"); local && *local) {
    return std::filesystem::path(local) / "Zentrova";
  }
  return {};
#else
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "zentrova";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "zentrova";
  }
  return {};
#endif
}

std::filesystem::path JournalPathFor(const std::filesystem::path& folder,
                                     const platform::DiskIdentity& disk) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  // Each byte of model, serial and decimal size, joined by newlines, is XOR-ed into the hash and
  // then multiplied. So the same model and serial with a different size hash different input.
  for (unsigned char c : disk.model + '\n' + disk.serial + '\n' + std::to_string(disk.sizeBytes)) {
    h = (h ^ c) * 0x100000001B3ull;
  }
  return folder / ("capacity-journal-" + Hex64(h) + ".bin");
}

}  // namespace zentrova::app
