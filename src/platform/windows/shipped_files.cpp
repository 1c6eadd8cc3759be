// The data files the installer places beside the programs: pci.ids (read
// by windows_nvme.cpp) and smartmontools' drive database, drivedb.h.

#include <algorithm>

#include "platform/windows/win32_constants.h"
#include "platform/windows/windows_platform.h"

namespace zentrova::platform::windows {

namespace {

constexpr std::size_t kModulePathRoom = 32768;  // the longest path Windows has
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::string_view kDriveDatabaseName = "drivedb.h";

}  // namespace

std::optional<std::string> WindowsPlatform::ReadShippedFile(std::string_view name,
                                                            std::size_t cap) {
  std::vector<char> module(kModulePathRoom, '\0');
  const std::uint32_t n = api_.GetModuleFileNameA(module);
  if (n == 0 || n >= module.size()) return std::nullopt;
  const std::string program(module.data(), n);
  const std::size_t folder = program.find_last_of("\\/");
  if (folder == std::string::npos) return std::nullopt;
  const std::string path = program.substr(0, folder + 1) + std::string(name);
  const WinHandle file =
      api_.CreateFileA(path, kGenericRead, kFileShareRead, kOpenExisting, kFileAttributeNormal);
  if (file == kInvalidWinHandle) return std::nullopt;
  std::string text;
  std::vector<std::uint8_t> chunk(kReadChunk);
  std::uint32_t read = 0;
  bool whole = false;
  while (text.size() <= cap && api_.ReadFile(file, chunk, &read)) {
    if (read == 0) {
      whole = true;
      break;
    }
    text.append(chunk.begin(), chunk.begin() + std::min<std::size_t>(read, chunk.size()));
  }
  api_.CloseHandle(file);
  if (!whole || text.size() > cap) return std::nullopt;
  return text;
}

// Read at each call: the scan keeps what it read for the life of the
// process.
std::optional<std::string> WindowsPlatform::DriveDatabaseText() {
  return ReadShippedFile(kDriveDatabaseName, kDriveDatabaseMaxBytes);
}

}  // namespace zentrova::platform::windows
