#include "platform/linux/udisks_eject.h"

#include <systemd/sd-bus.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zentrova::platform::linux_backend {

namespace {

constexpr const char* kService = "org.freedesktop.UDisks2";
constexpr const char* kBlockInterface = "org.freedesktop.UDisks2.Block";
constexpr const char* kFilesystemInterface = "org.freedesktop.UDisks2.Filesystem";
constexpr const char* kDriveInterface = "org.freedesktop.UDisks2.Drive";
constexpr const char* kBusyError = "org.freedesktop.UDisks2.Error.DeviceBusy";
constexpr const char* kNotMountedError = "org.freedesktop.UDisks2.Error.NotMounted";
constexpr const char* kBlockPrefix = "/org/freedesktop/UDisks2/block_devices/";
constexpr std::uint64_t kCallTimeoutUs = 20'000'000;

struct BusUnref {
  void operator()(sd_bus* b) const { sd_bus_flush_close_unref(b); }
};
using BusPtr = std::unique_ptr<sd_bus, BusUnref>;

// One method call's error, freed with the call.
class CallError {
 public:
  CallError() = default;
  ~CallError() { sd_bus_error_free(&error_); }
  CallError(const CallError&) = delete;
  CallError& operator=(const CallError&) = delete;
  sd_bus_error* get() { return &error_; }
  bool Is(const char* name) const { return sd_bus_error_has_name(&error_, name); }

 private:
  sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

enum class Step { kDone, kBusy, kFailed };

Step CallNoArgs(sd_bus* bus, const std::string& path, const char* interface, const char* method,
                bool notMountedIsDone) {
  CallError error;
  sd_bus_message* reply = nullptr;
  const int r = sd_bus_call_method(bus, kService, path.c_str(), interface, method, error.get(),
                                   &reply, "a{sv}", 0);
  sd_bus_message_unref(reply);
  if (r >= 0) return Step::kDone;
  if (error.Is(kBusyError)) return Step::kBusy;
  if (notMountedIsDone && error.Is(kNotMountedError)) return Step::kDone;
  return Step::kFailed;
}

std::optional<std::string> DriveOf(sd_bus* bus, const std::string& blockPath) {
  CallError error;
  char* drive = nullptr;
  if (sd_bus_get_property_string(bus, kService, blockPath.c_str(), kBlockInterface, "Drive",
                                 error.get(), &drive) < 0) {
    return std::nullopt;
  }
  std::string out(drive);
  std::free(drive);
  if (out == "/") return std::nullopt;
  return out;
}

Step EjectOne(sd_bus* bus, const EjectDisk& disk) {
  for (const std::string& node : disk.mountedNodes) {
    const Step s = CallNoArgs(bus, UdisksBlockPath(node), kFilesystemInterface, "Unmount", true);
    if (s != Step::kDone) return s;
  }
  const auto drive = DriveOf(bus, UdisksBlockPath(disk.node));
  if (!drive) return Step::kFailed;
  const Step off = CallNoArgs(bus, *drive, kDriveInterface, "PowerOff", false);
  if (off != Step::kFailed) return off;
  // Drives that cannot be powered off (optical drives) are ejected.
  return CallNoArgs(bus, *drive, kDriveInterface, "Eject", false);
}

}  // namespace

std::string UdisksBlockPath(const std::string& node) {
  const std::string name = node.substr(node.rfind('/') + 1);
  std::string out = kBlockPrefix;
  for (unsigned char c : name) {
    if (std::isalnum(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "_%02x", c);
      out += escaped;
    }
  }
  return out;
}

EjectOutcome EjectThroughUdisks(const std::vector<EjectDisk>& disks) {
  sd_bus* raw = nullptr;
  if (sd_bus_open_system(&raw) < 0) return EjectOutcome::kFailed;
  BusPtr bus(raw);
  sd_bus_set_method_call_timeout(bus.get(), kCallTimeoutUs);
  for (const EjectDisk& disk : disks) {
    switch (EjectOne(bus.get(), disk)) {
      case Step::kDone:
        break;
      case Step::kBusy:
        return EjectOutcome::kVetoed;
      case Step::kFailed:
        return EjectOutcome::kFailed;
    }
  }
  return EjectOutcome::kEjected;
}

}  // namespace zentrova::platform::linux_backend
