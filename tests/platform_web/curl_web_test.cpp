/*
 * Tests the HTTP client and the request-line encoder, using a local test server that records each
 * request target it receives. The encoder is checked directly on strings. HttpGet is then checked
 * for the target that reaches the server, the answer size limit with and without a known length,
 * redirects left unfollowed, schemes other than http refused, a library that cannot be loaded, and
 * the total time limit.
 */
#include "platform/web/curl_web.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/web/request_line.h"
#include "support/http_test_server.h"

namespace zentrova::platform {
namespace {

using testing::HttpTestServer;
using namespace std::chrono_literals;

TEST(RequestLine, EncodesOnlyWhatCannotStandInARequestLine) {
  // Characters allowed in a request line pass unchanged, including '+', '=' and the sub-delimiters
  // in the query.
  EXPECT_EQ(EncodeForRequestLine("http://www.a.localhost:80/en/?VID=0951&SN=a+b=c~!$'()*,;:@/&"),
            "http://www.a.localhost:80/en/?VID=0951&SN=a+b=c~!$'()*,;:@/&");
  // In a value, '?', '%', '[' and ']' are encoded; before the query they stay.
  EXPECT_EQ(EncodeForRequestLine("http://[::1]:80/en/?SN=a?b%41[c]&PM=100%"),
            "http://[::1]:80/en/?SN=a%3Fb%2541%5Bc%5D&PM=100%25");
  // Space, tab, CR, LF, other control bytes and DEL each become % followed by two uppercase hex
  // digits.
  EXPECT_EQ(EncodeForRequestLine("?Vendor=A B\t\r\n\x01\x7F"), "?Vendor=A%20B%09%0D%0A%01%7F");
  EXPECT_EQ(EncodeForRequestLine("\"<>\\^`{|}#"), "%22%3C%3E%5C%5E%60%7B%7C%7D%23");
  // Bytes at or above 0x80 are encoded one by one.
  EXPECT_EQ(EncodeForRequestLine("\x80\xE9\xFF"), "%80%E9%FF");
  // An embedded NUL is encoded rather than ending the string.
  EXPECT_EQ(EncodeForRequestLine(std::string("a\0b", 3)), "a%00b");
}

TEST(CurlWeb, SendsTheAddressInItsRequestLineForm) {
  HttpTestServer server([](const httplib::Request&, httplib::Response& response) {
    response.set_content("ok", "text/plain");
  });
  CurlWeb web;
  // The server sees '#' as %23 and the '?' inside a value as %3F, so the fragment marker travels
  // as data; the raw byte 0xE9 becomes %E9.
  const std::string query = "?Vendor=Kingston Inc&SN=1#2?&PM=a\"b<c>|\xE9&Ver=100%";
  const HttpResult result = web.HttpGet(server.Origin() + "/en/" + query, {});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.body, "ok");
  EXPECT_EQ(server.Targets(),
            std::vector<std::string>{
                "/en/?Vendor=Kingston%20Inc&SN=1%232%3F&PM=a%22b%3Cc%3E%7C%E9&Ver=100%25"});
}

TEST(CurlWeb, AnswerOfExactlyTheLimitIsKeptOneByteMoreFails) {
  const std::size_t limit = WebLimits{}.maxAnswerBytes;
  HttpTestServer server([limit](const httplib::Request& request, httplib::Response& response) {
    // Any path other than /full gets one byte over the limit.
    const std::size_t size = request.path == "/full" ? limit : limit + 1;
    response.set_content(std::string(size, 'x'), "text/plain");
  });
  CurlWeb web;
  const HttpResult full = web.HttpGet(server.Origin() + "/full", {});
  ASSERT_TRUE(full.ok) << full.error;
  EXPECT_EQ(full.body.size(), limit);

  const HttpResult over = web.HttpGet(server.Origin() + "/over", {});
  EXPECT_FALSE(over.ok);
  // Going over the limit fails the whole answer, and nothing of it is kept.
  EXPECT_TRUE(over.body.empty());
}

TEST(CurlWeb, AnswerWithoutLengthFailsOnceItPassesTheLimit) {
  HttpTestServer server([](const httplib::Request&, httplib::Response& response) {
    // The answer is chunked, so no length is known in advance. Three 400-byte chunks make 1200
    // bytes, which fail a 1000-byte limit and fit a 1200-byte limit exactly.
    response.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
      const std::string chunk(400, 'x');
      for (int i = 0; i < 3; ++i) {
        if (!sink.write(chunk.data(), chunk.size())) return false;
      }
      sink.done();
      return true;
    });
  });
  CurlWeb small(WebLimits{.maxAnswerBytes = 1000});
  const HttpResult result = small.HttpGet(server.Origin() + "/", {});
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.body.empty());

  CurlWeb enough(WebLimits{.maxAnswerBytes = 1200});
  EXPECT_EQ(enough.HttpGet(server.Origin() + "/", {}).body.size(), 1200u);
}

TEST(CurlWeb, RedirectIsNotFollowedItsBodyIsTheAnswer) {
  HttpTestServer server([](const httplib::Request&, httplib::Response& response) {
    response.status = 302;
    response.set_header("Location", "/en/again");
    response.set_content("moved#", "text/plain");
  });
  CurlWeb web;
  const HttpResult result = web.HttpGet(server.Origin() + "/en/", {});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.body, "moved#");
  // Only one target is recorded, so the Location was never requested.
  EXPECT_EQ(server.Targets().size(), 1u);
}

TEST(CurlWeb, OnlyHttpIsSpoken) {
  CurlWeb web;
  EXPECT_FALSE(web.HttpGet("file:///etc/hostname", {}).ok);
}

TEST(CurlWeb, WithoutTheLibraryEveryRequestFailsWithTheReason) {
  HttpTestServer server([](const httplib::Request&, httplib::Response& response) {
    response.set_content("ok", "text/plain");
  });
  // A library name that cannot be loaded: both calls fail and name it in the error, and no request
  // reaches the server.
  CurlWeb web(WebLimits{}, "libzentrova-no-such-curl.so.4");
  for (int i = 0; i < 2; ++i) {
    const HttpResult result = web.HttpGet(server.Origin() + "/", {});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.body.empty());
    EXPECT_NE(result.error.find("libzentrova-no-such-curl.so.4"), std::string::npos)
        << result.error;
  }
  EXPECT_TRUE(server.Targets().empty());
}

// A byte every 100 ms keeps the receive time-out from ever firing; only
// the total limit ends the request. The trickle does end after a minute,
// so a client without the limit gets a whole answer and fails the test
// instead of hanging it. The time taken is only bounded below: the limit
// cannot end the request before it is reached.
TEST(CurlWeb, TrickleThatNeverEndsStopsAtTheTotalLimit) {
  HttpTestServer server([&server](const httplib::Request&, httplib::Response& response) {
    // The count lives in shared storage captured by value, so it keeps counting across the
    // provider's calls. At 100 ms per byte, 600 bytes end the trickle after about a minute.
    auto sent = std::make_shared<int>(0);
    response.set_chunked_content_provider("text/plain",
                                          [&server, sent](std::size_t, httplib::DataSink& sink) {
                                            std::this_thread::sleep_for(100ms);
                                            if (++*sent > 600) {
                                              sink.done();
                                              return true;
                                            }
                                            // Stopping lets the provider give up once the server
                                            // is shutting down, so the end of the test is not held
                                            // up by the trickle.
                                            return !server.Stopping() && sink.write("x", 1);
                                          });
  });
  // Only the total limit is changed from the defaults.
  CurlWeb web(WebLimits{.total = 1500ms});
  const auto start = std::chrono::steady_clock::now();
  const HttpResult result = web.HttpGet(server.Origin() + "/", {});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(result.ok);
  EXPECT_GE(took, 1400ms);
}

}  // namespace
}  // namespace zentrova::platform
