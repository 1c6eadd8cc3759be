#pragma once
// The mounts of /proc/self/mountinfo.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentrova::platform::linux_backend {

struct Mount {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::string mountPoint;  // octal escapes decoded
  std::string fsType;
  std::string source;
};

// Every well-formed line of a mountinfo text; malformed lines are passed over.
std::vector<Mount> ParseMountInfo(std::string_view text);

// The first mount of a device, by device number or by its node as source.
std::optional<Mount> FindMount(const std::vector<Mount>& mounts, std::uint32_t major,
                               std::uint32_t minor, const std::string& devnode);

}  // namespace zentrova::platform::linux_backend
