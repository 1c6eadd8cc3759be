/*
 * Opens libcurl at run time with dlopen, resolves the seven entry points by name into a
 * CurlEntryPoints, and runs curl_global_init before handing out a CurlLibrary. Each failure on the
 * way closes the handle and returns null with a reason. The destructor undoes the steps in
 * reverse.
 */
#include "platform/web/curl_library.h"

#include <dlfcn.h>

namespace zentrova::platform {

namespace {

// Every name is still tried after one fails, but only the first absent one is kept, so the error
// names a single symbol.
struct Resolver {
  void* handle;
  std::string missing;

  template <typename Function>
  void operator()(Function& entry, const char* name) {
    // dlsym yields a data pointer; the cast gives it the entry point's function type.
    entry = reinterpret_cast<Function>(dlsym(handle, name));
    if (!entry && missing.empty()) missing = name;
  }
};

std::string LastLoaderError() {
  const char* text = dlerror();
  return text ? text : "unknown error";
}

}  // namespace

std::unique_ptr<CurlLibrary> CurlLibrary::Load(const std::string& name, std::string& error) {
  // RTLD_NOW binds all of libcurl's symbols here, so a dependency that cannot be resolved fails
  // the load rather than a later call.
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    error = "cannot load the network library " + name + ": " + LastLoaderError();
    return nullptr;
  }
  CurlEntryPoints api;
  Resolver resolve{handle, {}};
  resolve(api.globalInit, "curl_global_init");
  resolve(api.globalCleanup, "curl_global_cleanup");
  resolve(api.easyInit, "curl_easy_init");
  resolve(api.easySetopt, "curl_easy_setopt");
  resolve(api.easyPerform, "curl_easy_perform");
  resolve(api.easyCleanup, "curl_easy_cleanup");
  resolve(api.easyStrerror, "curl_easy_strerror");
  if (!resolve.missing.empty()) {
    error = "the network library " + name + " lacks " + resolve.missing;
    dlclose(handle);
    return nullptr;
  }
  // A CurlLibrary exists only after a successful globalInit, so the destructor's globalCleanup
  // always has one to pair with.
  if (api.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    error = "the network library " + name + " cannot start";
    dlclose(handle);
    return nullptr;
  }
  return std::unique_ptr<CurlLibrary>(new CurlLibrary(handle, api));
}

CurlLibrary::~CurlLibrary() {
  // Cleanup runs before dlclose because the function lives in the object being unloaded.
  api_.globalCleanup();
  dlclose(handle_);
}

}  // namespace zentrova::platform
