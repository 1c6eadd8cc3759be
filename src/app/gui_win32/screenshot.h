#pragma once
// The window's picture as a PNG file (GDI+).

#include <windows.h>

#include <string>

namespace zentrova::gui_win32 {

// False when the picture cannot be taken or the file cannot be written.
bool WriteWindowPng(HWND window, const std::string& file);

}  // namespace zentrova::gui_win32
