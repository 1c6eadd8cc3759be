#pragma once
// What the dialog logic works with: the process-wide state, the machine,
// the web client and the view.

#include "platform/platform.h"
#include "ui/app_state.h"
#include "ui/view.h"

namespace zentrova::ui {

struct Services {
  AppState& state;
  platform::Platform& platform;
  platform::Web& web;
  View& view;
};

}  // namespace zentrova::ui
