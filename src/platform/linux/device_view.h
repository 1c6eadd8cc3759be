#pragma once
// A read-only view of the kernel's device tree (sysfs and the udev
// database): enumeration by subsystem, attributes, parents and properties.
// The backend asks only this interface, and one reader of the files serves
// both the live system and a captured tree below a root prefix (tests, bug
// reports), so the same code runs on both.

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
  // Devices of a subsystem, in the order udev enumerates them: by syspath,
  // md and dm devices last.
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

  // While the view is held (HeldView), each file is read once and kept: a
  // listing asks for the same parents and attributes many times. Outside,
  // every query reads the tree as it is now.
  virtual void Hold() {}
  virtual void Release() {}
};

// Holds a view for one listing.
class HeldView {
 public:
  explicit HeldView(DeviceView& view) : view_(view) { view_.Hold(); }
  ~HeldView() { view_.Release(); }
  HeldView(const HeldView&) = delete;
  HeldView& operator=(const HeldView&) = delete;

 private:
  DeviceView& view_;
};

// The view of the tree below `root` (root + "/sys", root + "/run/udev/data");
// an empty root is this computer's.
std::unique_ptr<DeviceView> MakeTreeView(const std::string& root);

}  // namespace zentrova::platform::linux_backend
