#pragma once
// The web client as the dialog's logic uses it: once the user has closed
// the dialog, no request goes out (one already under way ends on its own
// time-outs).

#include <atomic>
#include <string>

#include "platform/platform.h"

namespace zentrova::ui {

class StoppableWeb final : public platform::Web {
 public:
  StoppableWeb(platform::Web& web, const std::atomic<bool>& stop) : web_(web), stop_(stop) {}

  platform::HttpResult HttpGet(const std::string& url,
                               const platform::HttpTimeouts& timeouts) override {
    if (stop_) return {false, {}, "the dialog was closed"};
    return web_.HttpGet(url, timeouts);
  }

 private:
  platform::Web& web_;
  const std::atomic<bool>& stop_;
};

}  // namespace zentrova::ui
