/*
 * Answers the program's web requests by calling an in-process Service built on the shipped
 * knowledge, turning each URL into the origin and request target a server would see.
 */
#include "service/embedded_web.h"

#include "platform/web/request_line.h"

namespace zentrova::service {

namespace {

constexpr std::string_view kScheme = "http://";

std::int64_t NoClock() { return 0; }

}  // namespace

EmbeddedWeb::EmbeddedWeb()
    : knowledge_(LoadKnowledge(ShippedKnowledgeTexts())),
      service_(knowledge_, nullptr, nullptr, NoClock) {}

platform::HttpResult EmbeddedWeb::HttpGet(const std::string& url,
                                          const platform::HttpTimeouts& timeouts) {
  (void)timeouts;
  if (!url.starts_with(kScheme)) return {false, {}, "the in-process service answers http only"};
  const std::string wire = platform::EncodeForRequestLine(url);
  const std::size_t pathStart = wire.find('/', kScheme.size());
  const std::string origin = wire.substr(0, pathStart);
  const std::string target = pathStart == std::string::npos ? "/" : wire.substr(pathStart);
  // The response's status is dropped: only the body comes back, always marked as a success.
  Response response = service_.Handle(target, origin);
  return {true, std::move(response.body), {}};
}

}  // namespace zentrova::service
