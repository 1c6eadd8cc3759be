/*
 * Hides unchosen drive letters from the wrapped platform: LetterOfPath finds the letter a path
 * names, and Shows lets through every path without one. Each override then answers "no such drive"
 * (nullopt, kInvalidHandle or kDriveNoRootDir) for a hidden letter and forwards everything else.
 */
#include "platform/chosen_drives.h"

#include <string_view>

#include "platform/ascii_case.h"

namespace zentrova::platform {

namespace {

constexpr std::string_view kDrivePrefix = "\\\\.\\";

// The letter a root path ("E:\"), DOS name ("E:") or drive path ("\\.\E:")
// names; nothing for any other path.
std::optional<char> LetterOfPath(std::string_view path) {
  // Stripping the prefix lets "\\.\E:" be checked like "E:".
  if (path.starts_with(kDrivePrefix)) path.remove_prefix(kDrivePrefix.size());
  if (path.size() < 2 || path.size() > 3 || path[1] != ':') return std::nullopt;
  if (path.size() == 3 && path[2] != '\\') return std::nullopt;
  // The character is only upper-cased, not checked to be a letter, so "e:" matches a chosen 'E'.
  return AsciiUpper(path[0]);
}

}  // namespace

bool ChosenDrives::Shows(const std::string& path) const {
  const std::optional<char> letter = LetterOfPath(path);
  // Paths naming no letter, such as \\.\PHYSICALDRIVE0, are always shown.
  return !letter || letters_.contains(*letter);
}

std::vector<std::string> ChosenDrives::LogicalDriveStrings() {
  std::vector<std::string> shown;
  for (std::string& root : inner_.LogicalDriveStrings()) {
    // Only a root's first character is checked; empty roots are dropped.
    if (!root.empty() && letters_.contains(AsciiUpper(root[0]))) shown.push_back(std::move(root));
  }
  return shown;
}

Handle ChosenDrives::Open(const std::string& path, Access access) {
  return Shows(path) ? inner_.Open(path, access) : kInvalidHandle;
}

std::optional<std::string> ChosenDrives::FileSystemName(const std::string& root) {
  if (!Shows(root)) return std::nullopt;
  return inner_.FileSystemName(root);
}

std::optional<std::uint64_t> ChosenDrives::VolumeTotalBytes(const std::string& root) {
  if (!Shows(root)) return std::nullopt;
  return inner_.VolumeTotalBytes(root);
}

std::uint32_t ChosenDrives::GetDriveType(const std::string& root) {
  // A hidden letter reports kDriveNoRootDir, as a drive that does not exist would.
  return Shows(root) ? inner_.GetDriveType(root) : kDriveNoRootDir;
}

std::optional<std::string> ChosenDrives::DosDeviceName(const std::string& name) {
  if (!Shows(name)) return std::nullopt;
  return inner_.DosDeviceName(name);
}

}  // namespace zentrova::platform
