#pragma once
// The maker's web service as a function from a request target to a
// response: the answers of the /en/ requests, the report page
// /ByReport.php? and the pages the reports link to. The server and the
// in-process service (EmbeddedWeb) both run it; only the server has a
// store, so only the server keeps observations.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "service/knowledge.h"
#include "service/observation_store.h"
#include "service/serial_hash.h"

namespace zentrova::service {

// What kind of request a response answered, for metrics and the log.
enum class RequestKind {
  kVersion,
  kIdentity,
  kFlash,
  kSsdQuery,
  kSsdReport,
  kCapacityReport,
  kReportPage,
  kPage,
  kBadRequest,
  kNotFound,
  kUnavailable,
};
// The kinds' names, in the enum's order.
inline constexpr auto kRequestKindNames = std::to_array<std::string_view>(
    {"version", "identity", "flash", "ssd_query", "ssd_report", "capacity_report", "report_page",
     "page", "bad_request", "not_found", "unavailable"});
inline constexpr std::size_t kRequestKindCount = kRequestKindNames.size();
static_assert(static_cast<std::size_t>(RequestKind::kUnavailable) + 1 == kRequestKindCount,
              "every request kind has one name, the last kind included");
inline std::string_view RequestKindName(RequestKind kind) {
  return kRequestKindNames.at(static_cast<std::size_t>(kind));
}

struct Response {
  int status = 200;
  std::string contentType = "text/plain";
  std::string body;
  RequestKind kind = RequestKind::kPage;
  bool stored = false;  // an observation was stored for this request
  std::string failure;  // why the store failed, for the log (never sent)
};

using Clock = std::function<std::int64_t()>;  // seconds since the epoch

// A text as a log line shows it: control bytes, '\' and bytes above 0x7E as
// \xNN, so that a line stays one line.
std::string LogText(std::string_view text);

class Service {
 public:
  // `store` and `hasher` may be null: nothing is then stored, and answers
  // come from the shipped knowledge alone.
  Service(const Knowledge& knowledge, ObservationStore* store, const SerialHasher* hasher,
          Clock clock);

  // `target` is the request target as it came (path and query, still
  // percent-encoded); `origin` is "http://" + the host it was sent to.
  Response Handle(std::string_view target, std::string_view origin) const;

  // The target as the access log shows it: the serial number's own field
  // replaced by a prefix of its keyed hash, whatever the path and the form
  // of the target (absolute-form included); a query of a request path that
  // cannot be read, and any other query that names SN=, is not shown.
  std::string LoggedTarget(std::string_view target) const;

 private:
  Response Answer(std::string_view query, std::string_view origin) const;
  Response ReportPage(std::string_view query, std::string_view origin) const;

  const Knowledge& knowledge_;
  ObservationStore* store_;
  const SerialHasher* hasher_;
  Clock clock_;
};

}  // namespace zentrova::service
