#pragma once
// libcurl, loaded when the first request needs it. A program that never
// asks the web (an offline run, a --version) never loads it, nor the TLS,
// Kerberos, LDAP and SSH libraries that it pulls in.

#include <curl/curl.h>

#include <memory>
#include <string>

namespace zentrova::platform {

// The entry points the web client calls, resolved by name.
struct CurlEntryPoints {
  CURLcode (*globalInit)(long flags) = nullptr;
  void (*globalCleanup)() = nullptr;
  CURL* (*easyInit)() = nullptr;
  CURLcode (*easySetopt)(CURL* curl, CURLoption option, ...) = nullptr;
  CURLcode (*easyPerform)(CURL* curl) = nullptr;
  void (*easyCleanup)(CURL* curl) = nullptr;
  const char* (*easyStrerror)(CURLcode code) = nullptr;
};

// One loaded and initialised libcurl; unloaded with the object.
class CurlLibrary {
 public:
  // The library, or null with `error` set to why it cannot be used.
  static std::unique_ptr<CurlLibrary> Load(const std::string& name, std::string& error);
  ~CurlLibrary();
  CurlLibrary(const CurlLibrary&) = delete;
  CurlLibrary& operator=(const CurlLibrary&) = delete;

  const CurlEntryPoints& api() const { return api_; }

 private:
  CurlLibrary(void* handle, const CurlEntryPoints& api) : handle_(handle), api_(api) {}

  void* handle_;
  CurlEntryPoints api_;
};

}  // namespace zentrova::platform
