// The WinINet client over the emulated Windows: the answer read in full,
// the time-outs set on the request handle too, the answer limit, failures
// told, and every handle closed.

#include "platform/windows/wininet_web.h"

#include <gtest/gtest.h>

#include "platform/windows/emulated_windows.h"
#include "support/machine.h"

namespace zentrova::platform::windows {
namespace {

// The web behind the emulated WinINet: one fixed answer.
class FixedWeb final : public Web {
 public:
  explicit FixedWeb(HttpResult answer) : answer_(std::move(answer)) {}
  HttpResult HttpGet(const std::string& url, const HttpTimeouts&) override {
    urls.push_back(url);
    return answer_;
  }
  std::vector<std::string> urls;

 private:
  HttpResult answer_;
};

TEST(WinInetWeb, ReadsTheAnswerWithinItsLimitsAndClosesItsHandles) {
  const std::string large(64 * 1024 + 1, 'x');
  struct Case {
    const char* name;
    HttpResult served;
    bool ok;
    std::string body;  // ok: the answer; otherwise a part of the error
  };
  const std::vector<Case> cases = {
      {"an answer",
       {true, "FlashId=98DE\r\nVendor=Toshiba", {}},
       true,
       "FlashId=98DE\r\nVendor=Toshiba"},
      {"an empty answer", {true, "", {}}, true, ""},
      {"an answer over the limit", {true, large, {}}, false, "larger than 65536 bytes"},
      {"no server", {false, {}, "refused"}, false, "InternetOpenUrl failed (Windows error 12029)"},
  };
  auto machine = testing::MachineFromText("{}");
  const HttpTimeouts timeouts{1000, 2000, 3000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixedWeb served(c.served);
    EmulatedWindows windows(*machine, {}, &served);
    WinInetWeb web(windows, {.maxAnswerBytes = 64 * 1024});
    const HttpResult got = web.HttpGet("http://www.example.com/q?a=1", timeouts);
    EXPECT_EQ(got.ok, c.ok) << got.error;
    if (c.ok) {
      EXPECT_EQ(got.body, c.body);
    } else {
      EXPECT_NE(got.error.find(c.body), std::string::npos) << got.error;
    }
    EXPECT_EQ(served.urls, std::vector<std::string>{"http://www.example.com/q?a=1"});
    if (c.served.ok) {
      const auto onRequest = windows.LastRequestTimeouts();
      ASSERT_TRUE(onRequest);
      EXPECT_EQ(onRequest->connectMs, 1000);
      EXPECT_EQ(onRequest->receiveMs, 2000);
      EXPECT_EQ(onRequest->sendMs, 3000);
    }
    EXPECT_EQ(windows.OpenHandles(), 0u);
  }
}

}  // namespace
}  // namespace zentrova::platform::windows
