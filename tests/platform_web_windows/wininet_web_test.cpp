// The WinINet client over the real calls, against a loopback server of its
// own: what reaches the server, the answer limit, the receive time-out on
// a silent server, and http only.

#include "platform/windows/wininet_web.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/real_win32_api.h"

namespace zentrova::platform::windows {
namespace {

using namespace std::chrono_literals;

// A loopback HTTP server in a few lines of Winsock: each connection's
// request target goes to `answer`, whose text is sent as the whole raw
// answer; an empty text means saying nothing until the server stops.
class LoopbackServer {
 public:
  using Answer = std::function<std::string(const std::string& target)>;

  explicit LoopbackServer(Answer answer) : answer_(std::move(answer)) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 8);
    int length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    stopping_ = true;
    closesocket(listener_);
    thread_.join();
    WSACleanup();
  }

  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> Targets() {
    const std::lock_guard lock(mutex_);
    return targets_;
  }

 private:
  void Serve() {
    for (;;) {
      SOCKET client = accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;
      const std::string target = ReadTarget(client);
      {
        const std::lock_guard lock(mutex_);
        targets_.push_back(target);
      }
      const std::string answer = answer_(target);
      if (answer.empty()) {
        while (!stopping_) std::this_thread::sleep_for(20ms);
      } else {
        SendAll(client, answer);
      }
      shutdown(client, SD_BOTH);
      closesocket(client);
    }
  }

  static std::string ReadTarget(SOCKET client) {
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const int got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      head.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t first = head.find(' ');
    const std::size_t last = head.find(' ', first + 1);
    if (first == std::string::npos || last == std::string::npos) return {};
    return head.substr(first + 1, last - first - 1);
  }

  static void SendAll(SOCKET client, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
      const int n = send(client, data.data() + sent, static_cast<int>(data.size() - sent), 0);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  Answer answer_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_ = false;
  std::mutex mutex_;
  std::vector<std::string> targets_;
};

// The client of the Windows programs: over the seam, on the real calls.
WinInetWeb RealClient() { return WinInetWeb(MakeRealWin32Api()); }

std::string Http(const std::string& body, const std::string& status = "200 OK",
                 const std::string& headers = "") {
  return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

TEST(WinInetWeb, SendsTheAddressInItsRequestLineFormAndKeepsAnyStatusAnswer) {
  LoopbackServer server([](const std::string& target) {
    if (target.starts_with("/moved")) return Http("moved#", "302 Found", "Location: /en/again\r\n");
    if (target.starts_with("/missing")) return Http("<h1>Not Found</h1>", "404 Not Found");
    return Http("a\nb\n");
  });
  WinInetWeb web = RealClient();
  const HttpResult ok =
      web.HttpGet(server.Origin() + "/en/?Vendor=Kingston Inc&SN=1#2&PM=a\"b", {});
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(ok.body, "a\nb\n");
  EXPECT_EQ(server.Targets().at(0), "/en/?Vendor=Kingston%20Inc&SN=1%232&PM=a%22b");

  // A redirect is not followed: its body is the answer, as a 404's is.
  const HttpResult moved = web.HttpGet(server.Origin() + "/moved", {});
  ASSERT_TRUE(moved.ok) << moved.error;
  EXPECT_EQ(moved.body, "moved#");
  EXPECT_EQ(server.Targets().size(), 2u);
  EXPECT_EQ(web.HttpGet(server.Origin() + "/missing", {}).body, "<h1>Not Found</h1>");
}

TEST(WinInetWeb, AnswerOfExactlyTheLimitIsKeptOneByteMoreFails) {
  const std::size_t limit = WebLimits{}.maxAnswerBytes;
  EXPECT_EQ(limit, 4u * 1024 * 1024);
  LoopbackServer server([limit](const std::string& target) {
    return Http(std::string(target == "/full" ? limit : limit + 1, 'x'));
  });
  WinInetWeb web = RealClient();
  const HttpResult full = web.HttpGet(server.Origin() + "/full", {});
  ASSERT_TRUE(full.ok) << full.error;
  EXPECT_EQ(full.body.size(), limit);
  const HttpResult over = web.HttpGet(server.Origin() + "/over", {});
  EXPECT_FALSE(over.ok);
  EXPECT_TRUE(over.body.empty());
  EXPECT_NE(over.error.find("larger than"), std::string::npos) << over.error;
}

// A server that takes the request and never answers: the receive time-out
// set on the request handle ends the request. The bound below shows it is
// the time-out and not a refusal; the bound above that nothing hangs.
TEST(WinInetWeb, SilentServerIsLeftAfterTheReceiveTimeOut) {
  LoopbackServer server([](const std::string&) { return std::string(); });
  WinInetWeb web = RealClient();
  const auto start = std::chrono::steady_clock::now();
  const HttpResult result = web.HttpGet(server.Origin() + "/", {});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(result.ok);
  EXPECT_GE(took, 3500ms);
  EXPECT_LT(took, 30s);
}

TEST(WinInetWeb, OnlyHttpIsSpoken) {
  WinInetWeb web = RealClient();
  for (const char* address :
       {"file:///C:/windows/win.ini", "ftp://127.0.0.1/", "https://127.0.0.1:1/"}) {
    const HttpResult result = web.HttpGet(address, {});
    EXPECT_FALSE(result.ok) << address;
    EXPECT_TRUE(result.body.empty());
  }
}

}  // namespace
}  // namespace zentrova::platform::windows
