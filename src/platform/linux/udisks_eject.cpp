/*
 * Ejects disks through udisks2 over the system bus, using sd-bus entry points from a library
 * loaded for the call. EjectThroughUdisks opens the bus and walks the disks in order; for each,
 * SystemBus::EjectOne unmounts the mounted volumes, looks up the drive of the block object and
 * powers that drive off, falling back to Eject. Every bus call yields a Step, and the first busy
 * or failed step ends the whole run.
 */
#include "platform/linux/udisks_eject.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/linux/sd_bus_library.h"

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

// One method call's error, freed with the call.
class CallError {
 public:
  explicit CallError(const SdBusEntryPoints& api) : api_(api) {}
  // Frees whatever the call stored in the error; copying is deleted so that it is freed only once.
  ~CallError() { api_.errorFree(&error_); }
  CallError(const CallError&) = delete;
  CallError& operator=(const CallError&) = delete;
  sd_bus_error* get() { return &error_; }
  bool Is(const char* name) const { return api_.errorHasName(&error_, name); }

 private:
  const SdBusEntryPoints& api_;
  sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

// kBusy is kept apart from kFailed so that a busy volume is reported as a veto.
enum class Step { kDone, kBusy, kFailed };

// The system bus, through the loaded sd-bus.
class SystemBus {
 public:
  // Takes over the opened bus and bounds each method call to 20 seconds (20,000,000 microseconds).
  SystemBus(const SdBusEntryPoints& api, sd_bus* bus) : api_(api), bus_(bus) {
    api_.setMethodCallTimeout(bus_, kCallTimeoutUs);
  }
  ~SystemBus() { api_.flushCloseUnref(bus_); }
  SystemBus(const SystemBus&) = delete;
  SystemBus& operator=(const SystemBus&) = delete;

  Step EjectOne(const EjectDisk& disk);

 private:
  Step CallNoArgs(const std::string& path, const char* interface, const char* method,
                  bool notMountedIsDone);
  std::optional<std::string> DriveOf(const std::string& blockPath);

  const SdBusEntryPoints& api_;
  sd_bus* bus_;
};

Step SystemBus::CallNoArgs(const std::string& path, const char* interface, const char* method,
                           bool notMountedIsDone) {
  CallError error(api_);
  sd_bus_message* reply = nullptr;
  // Sends an empty options dictionary (zero a{sv} entries); the reply is not read, only released.
  const int r = api_.callMethod(bus_, kService, path.c_str(), interface, method, error.get(),
                                &reply, "a{sv}", 0);
  api_.messageUnref(reply);
  if (r >= 0) return Step::kDone;
  if (error.Is(kBusyError)) return Step::kBusy;
  // Only Unmount passes true, so a volume that is no longer mounted counts as unmounted.
  if (notMountedIsDone && error.Is(kNotMountedError)) return Step::kDone;
  return Step::kFailed;
}

std::optional<std::string> SystemBus::DriveOf(const std::string& blockPath) {
  CallError error(api_);
  char* drive = nullptr;
  if (api_.getPropertyString(bus_, kService, blockPath.c_str(), kBlockInterface, "Drive",
                             error.get(), &drive) < 0) {
    return std::nullopt;
  }
  std::string out(drive);
  std::free(drive);
  // An object path of "/" means the block has no drive and is treated like a failed lookup.
  if (out == "/") return std::nullopt;
  return out;
}

Step SystemBus::EjectOne(const EjectDisk& disk) {
  // All volumes are unmounted before the drive is touched; the first one that is busy or fails
  // stops this disk.
  for (const std::string& node : disk.mountedNodes) {
    const Step s = CallNoArgs(UdisksBlockPath(node), kFilesystemInterface, "Unmount", true);
    if (s != Step::kDone) return s;
  }
  const auto drive = DriveOf(UdisksBlockPath(disk.node));
  if (!drive) return Step::kFailed;
  const Step off = CallNoArgs(*drive, kDriveInterface, "PowerOff", false);
  // A busy power-off is returned as it is; only a failed one goes on to Eject.
  if (off != Step::kFailed) return off;
  // Drives that cannot be powered off (optical drives) are ejected.
  return CallNoArgs(*drive, kDriveInterface, "Eject", false);
}

}  // namespace

std::string UdisksBlockPath(const std::string& node) {
  // Only the last path component is kept, and each byte outside letters and digits becomes "_"
  // plus two hex digits, so "dm-0" gives "dm_2d0"; the four-byte buffer fits "_xx" and its
  // terminator.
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
  const auto library = SdBusLibrary::Load();
  if (!library) return EjectOutcome::kFailed;
  sd_bus* raw = nullptr;
  if (library->api().openSystem(&raw) < 0) return EjectOutcome::kFailed;
  // Declared after library, so the bus is closed before the library is unloaded.
  SystemBus bus(library->api(), raw);
  for (const EjectDisk& disk : disks) {
    // Disks already done stay ejected when a later one stops the run.
    switch (bus.EjectOne(disk)) {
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
