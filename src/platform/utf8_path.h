#pragma once
// File names travel through the program as 8-bit strings: on Windows they
// are UTF-8 (the command line is read as UTF-16 and converted), on Linux
// the bytes the system gives. These turn one into a path and back, so a
// name such as "测试 Zoë\m.json" opens on Windows, where a narrow path
// would be read in the ANSI code page.

#include <filesystem>
#include <string>
#include <string_view>

namespace zentrova::platform {

inline std::filesystem::path PathOf(std::string_view name) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
#else
  return std::filesystem::path(std::string(name));
#endif
}

inline std::string NameOf(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
#else
  return path.string();
#endif
}

}  // namespace zentrova::platform
