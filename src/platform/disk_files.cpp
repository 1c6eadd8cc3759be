#include "platform/disk_files.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace zentrova::platform {

std::filesystem::path DiskFiles::Resolve(const std::string& name) const {
  return root_.empty() ? std::filesystem::path(name) : root_ / name;
}

FileStatus DiskFiles::Status(const std::string& name) {
  const std::filesystem::path path = Resolve(name);
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return {};
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (std::filesystem::is_directory(status)) return {FileKind::kDirectory};
  if (!std::filesystem::is_regular_file(status)) return {FileKind::kOther};
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return {FileKind::kOther};
  return {FileKind::kRegular, size};
}

std::optional<std::string> DiskFiles::Read(const std::string& name) {
  const std::filesystem::path path = Resolve(name);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool DiskFiles::Write(const std::string& name, std::string_view bytes, WriteMode mode) {
  const auto openMode =
      std::ios::binary | (mode == WriteMode::kAppend ? std::ios::app : std::ios::trunc);
  std::ofstream out(Resolve(name), openMode);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace zentrova::platform
