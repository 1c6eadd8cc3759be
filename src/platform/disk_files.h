#pragma once
// The files of the file system (std::filesystem and file streams), for
// every backend that has one: names resolve against a root directory the
// program chooses; an absolute name stays as it is.

#include <filesystem>

#include "platform/files.h"

namespace zentrova::platform {

class DiskFiles final : public Files {
 public:
  // An empty root is the current directory of the moment of each call.
  explicit DiskFiles(std::filesystem::path root = {}) : root_(std::move(root)) {}

  FileStatus Status(const std::string& name) override;
  std::optional<std::string> Read(const std::string& name) override;
  WriteResult Write(const std::string& name, std::string_view bytes, WriteMode mode) override;

 private:
  std::filesystem::path Resolve(const std::string& name) const;

  std::filesystem::path root_;
};

}  // namespace zentrova::platform
