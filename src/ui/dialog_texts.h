#pragma once
// Fixed texts and addresses of the dialog that are the program's own.

#include <string_view>

#include "core/version.h"

namespace zentrova::ui {

inline constexpr std::string_view kDialogCaption = core::kCaptionVersion;
inline constexpr std::string_view kAboutMenuText = "About Zentrova(&A)...";
inline constexpr std::string_view kAboutCaption = "About Zentrova";
inline constexpr std::string_view kAboutVersion = core::kVersion;
inline constexpr std::string_view kAboutNotice = "Storage device inspector";
inline constexpr std::string_view kListCaptionTip = "Click here to force refresh the device list";
inline constexpr std::string_view kInitialListCaption = "Local devices list(Refresh):";
inline constexpr std::string_view kDetailCaption = "Detailed information:";
inline constexpr std::string_view kDevelopersCaption = "Developers:";
inline constexpr std::string_view kFeedbackText = "Feedback?";
inline constexpr std::string_view kUpdatesText = "Check for updates";

// Opens the report of a drive whose device let a command time out: the
// scan asked it nothing more, so the report below may lack what only its
// commands tell.
inline constexpr std::string_view kNotAnsweringNote =
    "The device does not answer: a command got no reply within its time-out, so no "
    "further commands were sent to it. Plug it in again, or try another port.\r\n\r\n";

// Where the labels lead. The maker's web site itself is part of the web
// service's state (it follows the site address setting).
inline constexpr std::string_view kCreditLine = "Zentrova project";
inline constexpr std::string_view kCreditPageAddress = "http://www.zentrova.example/about/";
inline constexpr std::string_view kForumSite = "http://bbs.zentrova.example";
inline constexpr std::string_view kContactAddress = "support@zentrova.example";

}  // namespace zentrova::ui
