/*
 * Answers the device view from libudev: each query opens the device by its syspath, copies what it
 * needs into a SysDevice or a string, and lets the smart-pointer deleters drop the libudev
 * references when the query returns. One udev context, created with the view, serves every call;
 * when it could not be created, each query finds nothing.
 */
#include <libudev.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "platform/linux/device_view.h"

namespace zentrova::platform::linux_backend {

namespace {

// Each deleter gives back the one reference that the matching libudev constructor returned, so
// handles are released on every return path, the early ones included.
struct UdevUnref {
  void operator()(udev* u) const { udev_unref(u); }
};
struct DeviceUnref {
  void operator()(udev_device* d) const { udev_device_unref(d); }
};
struct EnumerateUnref {
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
};
using UdevPtr = std::unique_ptr<udev, UdevUnref>;
using DevicePtr = std::unique_ptr<udev_device, DeviceUnref>;
using EnumeratePtr = std::unique_ptr<udev_enumerate, EnumerateUnref>;

// libudev gives null for values a device lacks; those become empty strings, so a device without a
// node has an empty devnode.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

SysDevice Describe(udev_device* d) {
  SysDevice out;
  out.syspath = Text(udev_device_get_syspath(d));
  out.sysname = Text(udev_device_get_sysname(d));
  out.subsystem = Text(udev_device_get_subsystem(d));
  out.devtype = Text(udev_device_get_devtype(d));
  out.devnode = Text(udev_device_get_devnode(d));
  // A device without a device number gives 0, so its major and minor are both 0.
  const dev_t devnum = udev_device_get_devnum(d);
  out.major = major(devnum);
  out.minor = minor(devnum);
  return out;
}

// Every query opens the device afresh: the view holds no cache, so a
// refresh always sees the tree as it is now.
class UdevView final : public DeviceView {
 public:
  UdevView() : udev_(udev_new()) {}

  std::vector<SysDevice> Enumerate(const std::string& subsystem) override {
    std::vector<SysDevice> out;
    if (!udev_) return out;
    EnumeratePtr e(udev_enumerate_new(udev_.get()));
    // A failure in creating, filtering or scanning gives an empty list, never a partial one.
    if (!e || udev_enumerate_add_match_subsystem(e.get(), subsystem.c_str()) < 0 ||
        udev_enumerate_scan_devices(e.get()) < 0) {
      return out;
    }
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e.get())) {
      // Each entry name is a syspath that is opened again; a device gone between the scan and the
      // open is left out.
      if (auto d = Open(Text(udev_list_entry_get_name(entry)))) out.push_back(Describe(d.get()));
    }
    return out;
  }

  std::optional<SysDevice> FromSyspath(const std::string& syspath) override {
    if (auto d = Open(syspath)) return Describe(d.get());
    return std::nullopt;
  }

  std::optional<SysDevice> Parent(const SysDevice& device) override {
    DevicePtr d = Open(device.syspath);
    if (!d) return std::nullopt;
    // Describe copies every field before d goes out of scope, which frees the parent along with
    // it.
    udev_device* parent = udev_device_get_parent(d.get());  // owned by d
    if (!parent) return std::nullopt;
    return Describe(parent);
  }

  std::optional<std::string> Attribute(const SysDevice& device, const std::string& name) override {
    DevicePtr d = Open(device.syspath);
    if (!d) return std::nullopt;
    // The returned text belongs to d, so it is copied before d is released.
    const char* value = udev_device_get_sysattr_value(d.get(), name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  }

  // libudev hands attributes out as C strings; a binary attribute holds
  // zero bytes, so it is read from its file.
  std::optional<std::vector<std::uint8_t>> BinaryAttribute(const SysDevice& device,
                                                           const std::string& name) override {
    if (name.find('/') != std::string::npos) return std::nullopt;
    std::ifstream in(device.syspath + "/" + name, std::ios::binary);
    if (!in) return std::nullopt;
    // An empty file gives an empty vector, not nothing.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  std::optional<std::string> Property(const SysDevice& device, const std::string& key) override {
    DevicePtr d = Open(device.syspath);
    if (!d) return std::nullopt;
    const char* value = udev_device_get_property_value(d.get(), key.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  }

 private:
  // Null when the context is missing or libudev does not know the syspath; every caller tests it.
  DevicePtr Open(const std::string& syspath) {
    if (!udev_) return nullptr;
    return DevicePtr(udev_device_new_from_syspath(udev_.get(), syspath.c_str()));
  }

  UdevPtr udev_;
};

}  // namespace

std::unique_ptr<DeviceView> MakeUdevView() { return std::make_unique<UdevView>(); }

}  // namespace zentrova::platform::linux_backend
