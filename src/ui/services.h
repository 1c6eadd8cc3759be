#pragma once
// What the dialog logic works with: the process-wide state, the machine,
// the web client, the view and, when the program gives them, the disks it
// may write for a capacity verification and the disks' health history.

#include "platform/platform.h"
#include "ui/app_state.h"
#include "ui/capacity_access.h"
#include "ui/history_access.h"
#include "ui/view.h"

namespace zentrova::ui {

struct Services {
  AppState& state;
  platform::Platform& platform;
  platform::Web& web;
  View& view;
  CapacityAccess* capacity = nullptr;
  HistoryAccess* history = nullptr;
};

}  // namespace zentrova::ui
