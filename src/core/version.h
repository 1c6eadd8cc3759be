#pragma once
// The program's version, written here once: the command line's --version,
// the dialog's caption and About box and the requests to the web service
// use it; the build reads the number from this file for the man pages, the
// metadata and the Windows resources, and the packaging scripts for the
// packages and the installer. Keep the #define on one line.

#include <string_view>

#define ZENTROVA_VERSION_TEXT "1.5.6.6"

namespace zentrova::core {

inline constexpr std::string_view kVersion = ZENTROVA_VERSION_TEXT;
// The main dialog's caption: "Zentrova V1.5.6.6 Final".
inline constexpr std::string_view kCaptionVersion = "Zentrova V" ZENTROVA_VERSION_TEXT " Final";

}  // namespace zentrova::core
