// The WinINet client over the emulated Windows: the request sent in its
// request-line form to the server and port of the address, the answer
// read in full up to its limit, the time-outs set on the request handle
// before it is sent, failures told, and every handle closed.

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
  HttpResult HttpGet(const std::string& url, const HttpTimeouts& timeouts) override {
    urls.push_back(url);
    asked.push_back(timeouts);
    return answer_;
  }
  std::vector<std::string> urls;
  std::vector<HttpTimeouts> asked;

 private:
  HttpResult answer_;
};

constexpr std::size_t kLimit = 64 * 1024;

TEST(WinInetWeb, ReadsTheAnswerWithinItsLimitsAndClosesItsHandles) {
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
      {"an answer of the limit",
       {true, std::string(kLimit, 'x'), {}},
       true,
       std::string(kLimit, 'x')},
      {"one byte over the limit",
       {true, std::string(kLimit + 1, 'x'), {}},
       false,
       "larger than 65536 bytes"},
      {"no server",
       {false, {}, "refused"},
       false,
       "the request failed: the server refused the connection"},
  };
  auto machine = testing::MachineFromText("{}");
  const HttpTimeouts timeouts{1000, 2000, 3000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixedWeb served(c.served);
    EmulatedWindows windows(*machine, {}, &served);
    WinInetWeb web(windows, {.maxAnswerBytes = kLimit});
    const HttpResult got = web.HttpGet("http://www.example.com/q?a=1", timeouts);
    EXPECT_EQ(got.ok, c.ok) << got.error;
    if (c.ok) {
      EXPECT_EQ(got.body, c.body);
    } else {
      EXPECT_TRUE(got.body.empty());
      EXPECT_NE(got.error.find(c.body), std::string::npos) << got.error;
    }
    EXPECT_EQ(served.urls, std::vector<std::string>{"http://www.example.com/q?a=1"});
    // Set on the request handle before it was sent: the server was asked
    // with them.
    ASSERT_EQ(served.asked.size(), 1u);
    EXPECT_EQ(served.asked[0].connectMs, 1000);
    EXPECT_EQ(served.asked[0].receiveMs, 2000);
    EXPECT_EQ(served.asked[0].sendMs, 3000);
    const auto onRequest = windows.LastRequestTimeouts();
    ASSERT_TRUE(onRequest);
    EXPECT_EQ(onRequest->receiveMs, 2000);
    EXPECT_EQ(windows.OpenHandles(), 0u);
  }
}

TEST(WinInetWeb, SendsTheAddressInItsRequestLineFormToItsServerAndPort) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://www.example.com/en/?Vendor=Kingston Inc&SN=1#2&PM=a\"b",
       "http://www.example.com/en/?Vendor=Kingston%20Inc&SN=1%232&PM=a%22b"},
      {"http://127.0.0.1:8080/q?x=1", "http://127.0.0.1:8080/q?x=1"},
      {"HTTP://www.example.com:80/", "http://www.example.com/"},
      {"http://www.example.com", "http://www.example.com/"},
      {"http://www.example.com?a=1", "http://www.example.com/?a=1"},
  };
  auto machine = testing::MachineFromText("{}");
  for (const auto& [address, asked] : cases) {
    SCOPED_TRACE(address);
    FixedWeb served({true, "ok", {}});
    EmulatedWindows windows(*machine, {}, &served);
    WinInetWeb web(windows);
    const HttpResult got = web.HttpGet(address, {});
    EXPECT_TRUE(got.ok) << got.error;
    EXPECT_EQ(served.urls, std::vector<std::string>{asked});
    EXPECT_EQ(windows.OpenHandles(), 0u);
  }
}

// Only http addresses with a server are sent; nothing else opens a handle.
TEST(WinInetWeb, RefusesWhatIsNotAnHttpAddress) {
  auto machine = testing::MachineFromText("{}");
  FixedWeb served({true, "ok", {}});
  EmulatedWindows windows(*machine, {}, &served);
  WinInetWeb web(windows);
  for (const char* address :
       {"https://www.example.com/", "ftp://127.0.0.1/", "file:///C:/windows/win.ini", "http://",
        "http:///path", "http://user@www.example.com/", "http://www.example.com:0/",
        "http://www.example.com:65536/", "http://www.example.com:8x/", "www.example.com"}) {
    const HttpResult got = web.HttpGet(address, {});
    EXPECT_FALSE(got.ok) << address;
    EXPECT_NE(got.error.find("not an http address"), std::string::npos) << got.error;
  }
  EXPECT_TRUE(served.urls.empty());
  EXPECT_EQ(windows.OpenHandles(), 0u);
}

// Without a web behind it, the emulated Windows refuses the request as an
// unreachable server, cleanly.
TEST(WinInetWeb, EmulationWithoutAWebRefusesTheRequest) {
  auto machine = testing::MachineFromText("{}");
  EmulatedWindows windows(*machine);
  WinInetWeb web(windows);
  const HttpResult got = web.HttpGet("http://www.example.com/", {});
  EXPECT_FALSE(got.ok);
  EXPECT_NE(got.error.find("the server refused the connection"), std::string::npos) << got.error;
  EXPECT_EQ(windows.OpenHandles(), 0u);
}

}  // namespace
}  // namespace zentrova::platform::windows
