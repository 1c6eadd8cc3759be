#pragma once
// sd-bus (libsystemd), loaded when an eject needs the system bus. A scan
// never loads it, nor the compression and crypto libraries it pulls in.

#include <systemd/sd-bus.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zentrova::platform::linux_backend {

// The shared object of the libsystemd the program was built against.
inline constexpr const char* kSdBusLibrary = "libsystemd.so.0";

// The entry points the eject calls, resolved by name.
struct SdBusEntryPoints {
  int (*openSystem)(sd_bus** bus) = nullptr;
  sd_bus* (*flushCloseUnref)(sd_bus* bus) = nullptr;
  int (*setMethodCallTimeout)(sd_bus* bus, std::uint64_t usec) = nullptr;
  int (*callMethod)(sd_bus* bus, const char* destination, const char* path, const char* interface,
                    const char* member, sd_bus_error* error, sd_bus_message** reply,
                    const char* types, ...) = nullptr;
  sd_bus_message* (*messageUnref)(sd_bus_message* message) = nullptr;
  int (*getPropertyString)(sd_bus* bus, const char* destination, const char* path,
                           const char* interface, const char* member, sd_bus_error* error,
                           char** value) = nullptr;
  void (*errorFree)(sd_bus_error* error) = nullptr;
  int (*errorHasName)(const sd_bus_error* error, const char* name) = nullptr;
};

// One loaded libsystemd; unloaded with the object.
class SdBusLibrary {
 public:
  // The library, or null when it cannot be loaded or lacks an entry point.
  static std::unique_ptr<SdBusLibrary> Load(const std::string& name = kSdBusLibrary);
  ~SdBusLibrary();
  SdBusLibrary(const SdBusLibrary&) = delete;
  SdBusLibrary& operator=(const SdBusLibrary&) = delete;

  const SdBusEntryPoints& api() const { return api_; }

 private:
  SdBusLibrary(void* handle, const SdBusEntryPoints& api) : handle_(handle), api_(api) {}

  void* handle_;
  SdBusEntryPoints api_;
};

}  // namespace zentrova::platform::linux_backend
