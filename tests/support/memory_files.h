#pragma once
// Files kept in memory, for tests: a name is a key, a folder exists when
// it is added or when a file lies under it. Safe to use from the refresh
// worker and the test's thread at once.

#include <map>
#include <mutex>
#include <set>

#include "platform/files.h"

namespace zentrova::testing {

class MemoryFiles final : public platform::Files {
 public:
  void AddFolder(const std::string& name);
  void Put(const std::string& name, std::string bytes);
  // The file's content; empty when absent.
  std::string Content(const std::string& name) const;
  bool Exists(const std::string& name) const;

  platform::FileStatus Status(const std::string& name) override;
  std::optional<std::string> Read(const std::string& name) override;
  platform::WriteResult Write(const std::string& name, std::string_view bytes,
                              platform::WriteMode mode) override;

 private:
  bool IsFolder(const std::string& name) const;

  mutable std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::set<std::string> folders_;
};

}  // namespace zentrova::testing
