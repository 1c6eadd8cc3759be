/*
 * Performs an HTTP GET through a libcurl that is loaded on first use. Library loads it once under
 * a mutex. HttpGet then makes an easy handle, encodes the address for the request line, sets the
 * options in Configure and collects the body through AppendAnswer into an AnswerSink on its own
 * stack. A failure at any stage becomes a failed HttpResult with a reason, and EasyHandleCloser
 * frees the handle on every return.
 */
#include "platform/web/curl_web.h"

#include <algorithm>
#include <memory>

#include "platform/web/curl_library.h"
#include "platform/web/request_line.h"

namespace zentrova::platform {

namespace {

constexpr const char* kUserAgent = "Zentrova";
// Below this many bytes a second for the idle time, a transfer is stalled.
constexpr long kStalledBytesPerSecond = 1;

// Points at the entry points owned by the CurlLibrary, which CurlWeb keeps for its whole life.
struct EasyHandleCloser {
  const CurlEntryPoints* api;
  void operator()(CURL* handle) const { api->easyCleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyHandleCloser>;

// The answer as it arrives, refused once it grows past the limit.
struct AnswerSink {
  std::string body;
  std::size_t limit = 0;
  bool tooLarge = false;
};

std::size_t AppendAnswer(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<AnswerSink*>(user);
  const std::size_t bytes = size * count;
  // The body never exceeds the limit, so the subtraction cannot wrap. With limit 10, body 8 and a
  // 3-byte chunk, 3 > 2 refuses it; a chunk that exactly fills the limit is accepted.
  if (bytes > sink->limit - sink->body.size()) {
    sink->tooLarge = true;
    return 0;  // any other count than `bytes` ends the transfer
  }
  sink->body.append(data, bytes);
  return bytes;
}

// libcurl measures stalls in whole seconds.
long IdleSeconds(const HttpTimeouts& timeouts) {
  // With receive 2500 and send 1000, the window is 2500 ms, which rounds up to 3 s. If both are
  // zero or negative, the 1 floor gives 1 s, so the stall check never switches off.
  const int ms = std::max({timeouts.receiveMs, timeouts.sendMs, 1});
  return (ms + 999) / 1000;
}

// libcurl writes into errorText and sink during the transfer, so both must outlive easyPerform;
// errorText needs CURL_ERROR_SIZE bytes.
bool Configure(const CurlEntryPoints& api, CURL* curl, const std::string& wireUrl,
               const HttpTimeouts& timeouts, const WebLimits& limits, AnswerSink& sink,
               char* errorText) {
  bool ok = true;
  // `auto` keeps each value's own type (long, pointer, curl_off_t), which the variadic setopt
  // reads as the option expects; hence the L suffixes and casts. Once one option fails, && skips
  // the rest.
  auto set = [&](CURLoption option, auto value) {
    ok = ok && api.easySetopt(curl, option, value) == CURLE_OK;
  };
  set(CURLOPT_ERRORBUFFER, errorText);
  set(CURLOPT_URL, wireUrl.c_str());
  set(CURLOPT_HTTPGET, 1L);
  set(CURLOPT_PROTOCOLS_STR, "http");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_PATH_AS_IS, 1L);
  set(CURLOPT_USERAGENT, kUserAgent);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connectMs));
  set(CURLOPT_LOW_SPEED_LIMIT, kStalledBytesPerSecond);
  set(CURLOPT_LOW_SPEED_TIME, IdleSeconds(timeouts));
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
  set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxAnswerBytes));
  set(CURLOPT_WRITEFUNCTION, static_cast<curl_write_callback>(&AppendAnswer));
  set(CURLOPT_WRITEDATA, &sink);
  return ok;
}

HttpResult Failure(std::string error) { return {false, {}, std::move(error)}; }

}  // namespace

std::unique_ptr<Web> MakeHttpWeb(WebLimits limits) { return std::make_unique<CurlWeb>(limits); }

CurlWeb::CurlWeb(WebLimits limits, std::string library)
    : limits_(limits), libraryName_(std::move(library)) {}

CurlWeb::~CurlWeb() = default;

const CurlLibrary* CurlWeb::Library() {
  const std::lock_guard lock(loading_);
  // Only the first call tries; a failed load is remembered, and later calls return null with the
  // same loadError_ without retrying.
  if (!tried_) {
    tried_ = true;
    library_ = CurlLibrary::Load(libraryName_, loadError_);
  }
  return library_.get();
}

HttpResult CurlWeb::HttpGet(const std::string& url, const HttpTimeouts& timeouts) {
  const CurlLibrary* library = Library();
  if (!library) return Failure(loadError_);
  const CurlEntryPoints& api = library->api();
  EasyHandle curl(api.easyInit(), EasyHandleCloser{&api});
  if (!curl) return Failure("cannot start an HTTP request");

  const std::string wireUrl = EncodeForRequestLine(url);
  AnswerSink sink{.limit = limits_.maxAnswerBytes};
  // Zeroed so that an empty first byte shows libcurl wrote no message.
  char errorText[CURL_ERROR_SIZE] = {};
  if (!Configure(api, curl.get(), wireUrl, timeouts, limits_, sink, errorText)) {
    return Failure("cannot configure the HTTP request");
  }

  const CURLcode code = api.easyPerform(curl.get());
  // Catches both the sink's refusal, which libcurl reports as a write error, and
  // CURLOPT_MAXFILESIZE when the server announces the size. tooLarge is tested first so the
  // refusal isn't reported as a write error.
  if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    return Failure("the answer is larger than " + std::to_string(limits_.maxAnswerBytes) +
                   " bytes");
  }
  if (code != CURLE_OK) {
    return Failure(errorText[0] ? std::string(errorText) : api.easyStrerror(code));
  }
  // No HTTP status check: any completed transfer succeeds.
  return {true, std::move(sink.body), {}};
}

}  // namespace zentrova::platform
