/*
 * Loads libsystemd at run time with dlopen and resolves by name the sd-bus entry points the eject
 * calls into an SdBusEntryPoints table. Load returns null when the library is absent or any symbol
 * is missing, closing the handle in that case. A loaded SdBusLibrary closes the handle on
 * destruction.
 */
#include "platform/linux/sd_bus_library.h"

#include <dlfcn.h>

namespace zentrova::platform::linux_backend {

namespace {

struct Resolver {
  void* handle;
  bool complete = true;

  template <typename Function>
  void operator()(Function& entry, const char* name) {
    entry = reinterpret_cast<Function>(dlsym(handle, name));
    // After the first missing symbol complete stays false, while the remaining names are still
    // resolved.
    complete = complete && entry;
  }
};

}  // namespace

std::unique_ptr<SdBusLibrary> SdBusLibrary::Load(const std::string& name) {
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  SdBusEntryPoints api;
  Resolver resolve{handle};
  resolve(api.openSystem, "sd_bus_open_system");
  resolve(api.flushCloseUnref, "sd_bus_flush_close_unref");
  resolve(api.setMethodCallTimeout, "sd_bus_set_method_call_timeout");
  resolve(api.callMethod, "sd_bus_call_method");
  resolve(api.messageUnref, "sd_bus_message_unref");
  resolve(api.getPropertyString, "sd_bus_get_property_string");
  resolve(api.errorFree, "sd_bus_error_free");
  resolve(api.errorHasName, "sd_bus_error_has_name");
  if (!resolve.complete) {
    dlclose(handle);
    return nullptr;
  }
  return std::unique_ptr<SdBusLibrary>(new SdBusLibrary(handle, api));
}

SdBusLibrary::~SdBusLibrary() { dlclose(handle_); }

}  // namespace zentrova::platform::linux_backend
