#pragma once
// A platform that shows only some of another one's drives: the drive
// strings list the chosen letters alone, and a letter that was not chosen
// neither opens nor answers a volume query, as if its drive did not exist.
// Everything else is handed on as it is.

#include <set>
#include <utility>

#include "platform/forwarding_platform.h"

namespace zentrova::platform {

class ChosenDrives final : public ForwardingPlatform {
 public:
  // `letters`: upper case.
  ChosenDrives(Platform& inner, std::set<char> letters)
      : ForwardingPlatform(inner), letters_(std::move(letters)) {}

  std::vector<std::string> LogicalDriveStrings() override;
  Handle Open(const std::string& path, Access access) override;
  std::optional<std::string> FileSystemName(const std::string& root) override;
  std::optional<std::uint64_t> VolumeTotalBytes(const std::string& root) override;
  std::uint32_t GetDriveType(const std::string& root) override;
  std::optional<std::string> DosDeviceName(const std::string& name) override;

 private:
  // False for a root path ("E:\"), DOS name ("E:") or drive path ("\\.\E:")
  // of a letter that was not chosen; true for every other path.
  bool Shows(const std::string& path) const;

  std::set<char> letters_;
};

}  // namespace zentrova::platform
