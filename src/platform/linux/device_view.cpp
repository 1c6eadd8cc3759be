/*
 * Walks up the parent chain from a device to the first ancestor that matches the subsystem and,
 * when given, the device type. The starting device is never tested, and the walk ends with nothing
 * at the root.
 */
#include "platform/linux/device_view.h"

namespace zentrova::platform::linux_backend {

std::optional<SysDevice> DeviceView::Ancestor(const SysDevice& device, const std::string& subsystem,
                                              const std::string& devtype) {
  std::optional<SysDevice> at = Parent(device);
  while (at) {
    if (at->subsystem == subsystem && (devtype.empty() || at->devtype == devtype)) return at;
    at = Parent(*at);
  }
  return std::nullopt;
}

}  // namespace zentrova::platform::linux_backend
