#pragma once
// The command line of `zentrova-gui`: the options both programs share
// (startup.h) and the dialog's own.

#include <optional>
#include <string>
#include <vector>

#include "app/startup.h"

namespace zentrova::gui {

struct GuiOptions : app::SharedOptions {
  std::optional<std::string> screenshot;  // --screenshot FILE
  bool playEvents = false;                // --play-events
  std::optional<std::string> dataDir;     // --data-dir DIR: the capacity journal's folder
};

struct ParsedGuiCommandLine {
  std::optional<GuiOptions> options;
  int exitCode = 0;
  std::string out;
  std::string err;
};

ParsedGuiCommandLine ParseGuiCommandLine(const std::vector<std::string>& args);

}  // namespace zentrova::gui
