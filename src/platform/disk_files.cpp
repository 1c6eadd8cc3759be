/*
 * Implements Files over the real file system. Each call first resolves its name against the root
 * with Resolve and then reports status, reads or writes through std::filesystem and file streams.
 * A failed write returns the system's reason from errno instead of throwing.
 */
#include "platform/disk_files.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/utf8_path.h"

namespace zentrova::platform {

std::filesystem::path DiskFiles::Resolve(const std::string& name) const {
  // A name that is absolute replaces the root under operator/, so "/var/log/x" stays as it is.
  // With an empty root a relative name is left relative and lands in the current directory at call
  // time.
  return root_.empty() ? PathOf(name) : root_ / PathOf(name);
}

FileStatus DiskFiles::Status(const std::string& name) {
  const std::filesystem::path path = Resolve(name);
  std::error_code ec;
  // symlink_status lets a dangling link count as present. status then fails on it, it is neither a
  // directory nor a regular file, and it reports as kOther, as files.h describes.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return {};
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (std::filesystem::is_directory(status)) return {FileKind::kDirectory};
  if (!std::filesystem::is_regular_file(status)) return {FileKind::kOther};
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // A size that cannot be read leaves the entry as kOther rather than a regular file of size zero.
  if (ec) return {FileKind::kOther};
  return {FileKind::kRegular, size};
}

std::optional<std::string> DiskFiles::Read(const std::string& name) {
  const std::filesystem::path path = Resolve(name);
  std::error_code ec;
  // A directory would open as a stream on some systems, so it is refused before opening.
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  // Only bad() counts as failure; reaching the end of the file also sets failbit, which is the
  // normal way the read stops.
  if (in.bad()) return std::nullopt;
  return bytes;
}

namespace {

// The reason the last call failed for, as the system words it ("No space
// left on device"); streams leave it in errno.
WriteResult Failed() {
  const int error = errno;
  // No errno means the stream failed without a system error, so a generic wording is used.
  if (error == 0) return {false, "cannot be written"};
  return {false, std::generic_category().message(error)};
}

}  // namespace

WriteResult DiskFiles::Write(const std::string& name, std::string_view bytes, WriteMode mode) {
  const std::filesystem::path path = Resolve(name);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return {false, "Is a directory"};
  const auto openMode =
      std::ios::binary | (mode == WriteMode::kAppend ? std::ios::app : std::ios::trunc);
  // Cleared so that Failed reports this call's error rather than a leftover one.
  errno = 0;
  std::ofstream out(path, openMode);
  if (!out) return Failed();
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing before the check makes a buffered write error, such as a full disk, show up here
  // instead of only when the stream is destroyed.
  out.flush();
  if (!out) return Failed();
  return {true, {}};
}

}  // namespace zentrova::platform
