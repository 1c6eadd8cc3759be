/*
 * Keeps test files in a map from name to content and explicit folders in a set, all behind one
 * mutex. A folder also exists implicitly whenever some file name starts with the folder name
 * followed by a slash.
 */
#include "support/memory_files.h"

namespace zentrova::testing {

void MemoryFiles::AddFolder(const std::string& name) {
  std::lock_guard lock(mutex_);
  folders_.insert(name);
}

void MemoryFiles::Put(const std::string& name, std::string bytes) {
  std::lock_guard lock(mutex_);
  files_[name] = std::move(bytes);
}

std::string MemoryFiles::Content(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(name);
  return it == files_.end() ? std::string() : it->second;
}

bool MemoryFiles::Exists(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return files_.contains(name) || IsFolder(name);
}

// The caller must hold mutex_. Keys are sorted, so the first key at or after "a/" is a file under
// "a" if one exists. With files "a.txt" and "a/b", lower_bound("a/") finds "a/b", because "."
// sorts before "/".
bool MemoryFiles::IsFolder(const std::string& name) const {
  if (folders_.contains(name)) return true;
  const std::string prefix = name + "/";
  const auto next = files_.lower_bound(prefix);
  return next != files_.end() && next->first.starts_with(prefix);
}

platform::FileStatus MemoryFiles::Status(const std::string& name) {
  std::lock_guard lock(mutex_);
  if (const auto it = files_.find(name); it != files_.end()) {
    return {platform::FileKind::kRegular, it->second.size()};
  }
  if (IsFolder(name)) return {platform::FileKind::kDirectory};
  return {};
}

std::optional<std::string> MemoryFiles::Read(const std::string& name) {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(name);
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

platform::WriteResult MemoryFiles::Write(const std::string& name, std::string_view bytes,
                                         platform::WriteMode mode) {
  std::lock_guard lock(mutex_);
  // A name that is a folder, whether added or implied, refuses writes. Any other name is created
  // on its first write, with no check that its parent folder exists.
  if (IsFolder(name)) return {false, "Is a directory"};
  std::string& content = files_[name];
  if (mode == platform::WriteMode::kReplace) content.clear();
  content.append(bytes);
  return {true, {}};
}

}  // namespace zentrova::testing
