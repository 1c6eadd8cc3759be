/*
 * Tests FetchUrlText against a local HTTP test server through the curl-backed web layer, and
 * JoinAnswerLines on its own. Each fixture test starts a server with a canned answer, fetches
 * through the shared NetState, and checks both the returned text and whether state.networkEnabled
 * is still on. A successful fetch returns the body with each line ending replaced by one blank. A
 * failure returns a fixed error text, and the first failure turns the network off, so later
 * fetches send nothing and return a different error text.
 */
#include "net/fetch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/web/curl_web.h"
#include "support/http_test_server.h"

namespace zentrova::net {
namespace {

using testing::HttpTestServer;
using namespace std::chrono_literals;

// Answers every request with the body, and the status, it was given.
HttpTestServer::Handler Answer(std::string body, int status = 200) {
  // The body is moved into the lambda, so the handler owns it for as long as the server keeps the
  // handler.
  return [body = std::move(body), status](const httplib::Request&, httplib::Response& response) {
    response.status = status;
    response.set_content(body, "text/html");
  };
}

// gtest builds a fresh fixture for each test, so a network switched off in one test never carries
// into the next.
class FetchTest : public ::testing::Test {
 protected:
  std::string Fetch(const std::string& address) {
    // Every fetch in a test goes through the same state, which is how one call's failure is seen
    // by the next.
    return FetchUrlText(state, web, address, diagnostics);
  }
  NetState state;
  platform::CurlWeb web;
  core::Diagnostics diagnostics;
};

TEST_F(FetchTest, EachLineOfTheAnswerIsFollowedByOneBlank) {
  HttpTestServer server(Answer("a\nb\nc\n"));
  // Three lines give three words, each followed by a blank; the final line break adds no extra
  // blank.
  EXPECT_EQ(Fetch(server.Origin() + "/en/?CKV=1"), "a b c ");
  EXPECT_TRUE(state.networkEnabled);
}

TEST(AnswerLines, AreJoinedWithOneBlankAfterEach) {
  EXPECT_EQ(JoinAnswerLines("a\nb\nc\n"), "a b c ");
  // Without a final line break, the last line still gets its blank.
  EXPECT_EQ(JoinAnswerLines("a\nb\nc"), "a b c ");
  // CR LF counts as one line end, so the CR does not reach the text.
  EXPECT_EQ(JoinAnswerLines("a\r\nb\r\n"), "a b ");
  // The empty line between the two breaks still adds its own blank, giving two blanks in a row;
  // '#' and '@' pass through unchanged.
  EXPECT_EQ(JoinAnswerLines("Tools#Phison@x\n\nend"), "Tools#Phison@x  end ");
  EXPECT_EQ(JoinAnswerLines("\n"), " ");
  // Empty input gives empty text, not a single blank.
  EXPECT_EQ(JoinAnswerLines(""), "");
}

TEST_F(FetchTest, EmptyAnswerIsAnEmptyTextNotAnError) {
  HttpTestServer server(Answer(""));
  EXPECT_EQ(Fetch(server.Origin() + "/en/"), "");
  EXPECT_TRUE(state.networkEnabled);
}

TEST_F(FetchTest, ErrorPageIsTheAnswer) {
  HttpTestServer server(Answer("<h1>Not Found</h1>", 404));
  // A 404 body is returned like any other answer, and the network stays on.
  EXPECT_EQ(Fetch(server.Origin() + "/en/"), "<h1>Not Found</h1> ");
  EXPECT_TRUE(state.networkEnabled);
}

TEST_F(FetchTest, FirstFailureSwitchesTheNetworkOffForGood) {
  // A loopback port with nothing listening, so the connection is refused.
  const std::string refused =
      "http://www.test.localhost:" + std::to_string(testing::UnusedLoopbackPort()) + "/en/";
  EXPECT_EQ(Fetch(refused), "Network error, the request failed!");
  EXPECT_FALSE(state.networkEnabled);

  HttpTestServer server(Answer("a#b"));
  // Once the network is off, the text changes to the chipmodel message. The empty target list
  // below shows that no request reached the server.
  EXPECT_EQ(Fetch(server.Origin() + "/en/"), "Network error, the request for chipmodel failed!");
  EXPECT_EQ(Fetch(server.Origin() + "/en/"), "Network error, the request for chipmodel failed!");
  EXPECT_TRUE(server.Targets().empty());
  EXPECT_FALSE(state.networkEnabled);
}

TEST_F(FetchTest, OversizedAnswerIsAFailedRequest) {
  // One byte over 4 MiB (4 × 1024 × 1024 + 1 = 4194305), so the 4194304-byte limit named in the
  // diagnostic is exceeded.
  HttpTestServer server(Answer(std::string(4 * 1024 * 1024 + 1, '#')));
  std::string why;
  // Keeps the last diagnostics line, so the reason for the failure can be checked.
  diagnostics.SetWriter([&why](std::string_view line) { why = line; });
  EXPECT_EQ(Fetch(server.Origin() + "/en/"), "Network error, the request failed!");
  EXPECT_FALSE(state.networkEnabled);
  EXPECT_NE(why.find("larger than 4194304 bytes"), std::string::npos) << why;
}

// The server stays silent for a minute, then answers: a request that
// waited for it (no receive time-out) gets the answer and fails the test
// instead of hanging it. How long the failure took is only bounded below:
// it cannot come before the time-out, which the test shortens to the
// shortest stall libcurl measures (whole seconds).
TEST_F(FetchTest, ServerThatNeverAnswersFailsAfterTheReceiveTimeOut) {
  HttpTestServer server([&server](const httplib::Request&, httplib::Response& response) {
    // Checks Stopping every 10 ms, so the server can shut down at the end of the test without
    // sitting out all 600 pauses.
    for (int i = 0; i < 600 && !server.Stopping(); ++i) std::this_thread::sleep_for(10ms);
    response.set_content("late#answer", "text/plain");
  });
  // One second, so the test waits about that long; the 900 ms bound below leaves slack for timer
  // rounding.
  state.requestTimeoutMs = 1000;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Fetch(server.Origin() + "/en/"), "Network error, the request failed!");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 900ms);
  EXPECT_FALSE(state.networkEnabled);
}

TEST_F(FetchTest, NetworkSwitchedOffFromTheStartSendsNothing) {
  HttpTestServer server(Answer("a#b"));
  // With the network off before the first call, the fetch answers at once with the chipmodel
  // message.
  state.networkEnabled = false;
  EXPECT_EQ(Fetch(server.Origin() + "/en/"), "Network error, the request for chipmodel failed!");
  EXPECT_TRUE(server.Targets().empty());
}

}  // namespace
}  // namespace zentrova::net
