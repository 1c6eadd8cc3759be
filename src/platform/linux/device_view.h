#pragma once
// A read-only view of the kernel's device tree (sysfs and the udev
// database): enumeration by subsystem, attributes, parents and properties.
// The backend asks only this interface, so the same translation code runs
// on the live system (through libudev) and on a captured tree below a root
// prefix (tests, bug reports).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zentrova::platform::linux_backend {

// One device of the tree. `syspath` is the canonical path as the kernel
// shows it ("/sys/devices/..."), without any root prefix.
struct SysDevice {
  std::string syspath;
  std::string sysname;    // last component of syspath ("sdb1", "1-1.2")
  std::string subsystem;  // "block", "usb", "pci", "scsi", ...
  std::string devtype;    // "disk", "partition", "usb_device", ... or empty
  std::string devnode;    // "/dev/sdb1" or empty
  std::uint32_t major = 0;
  std::uint32_t minor = 0;

  bool operator==(const SysDevice& other) const { return syspath == other.syspath; }
};

class DeviceView {
 public:
  virtual ~DeviceView() = default;
  // Devices of a subsystem, ordered by syspath (the order udev enumerates).
  virtual std::vector<SysDevice> Enumerate(const std::string& subsystem) = 0;
  virtual std::optional<SysDevice> FromSyspath(const std::string& syspath) = 0;
  virtual std::optional<SysDevice> Parent(const SysDevice& device) = 0;
  // A text attribute, with the kernel's trailing line feed removed.
  virtual std::optional<std::string> Attribute(const SysDevice& device,
                                               const std::string& name) = 0;
  // A binary attribute ("descriptors"), byte for byte.
  virtual std::optional<std::vector<std::uint8_t>> BinaryAttribute(const SysDevice& device,
                                                                   const std::string& name) = 0;
  // A property of the udev database ("ID_FS_TYPE"); absent without udev.
  virtual std::optional<std::string> Property(const SysDevice& device, const std::string& key) = 0;

  // The nearest ancestor (not the device itself) of a subsystem and, when
  // given, a device type.
  std::optional<SysDevice> Ancestor(const SysDevice& device, const std::string& subsystem,
                                    const std::string& devtype = {});
};

// The view of the running system (libudev).
std::unique_ptr<DeviceView> MakeUdevView();
// The view of a tree below `root` (root + "/sys", root + "/run/udev/data").
std::unique_ptr<DeviceView> MakeTreeView(const std::string& root);

}  // namespace zentrova::platform::linux_backend
