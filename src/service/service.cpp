#include "service/service.h"

#include <optional>

#include "service/answers.h"
#include "service/pages.h"
#include "service/query.h"
#include "service/report_page.h"

namespace zentrova::service {

namespace {

constexpr std::string_view kAnswerPath = "/en/";
constexpr std::string_view kReportPagePath = "/ByReport.php";
constexpr std::size_t kLoggedHashLength = 16;
constexpr std::string_view kHex = "0123456789ABCDEF";

// Control bytes and bytes above 0x7E as \xNN, so a log line stays one line.
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      out.push_back(c);
    } else {
      out += "\\x";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

Response BadRequest(const std::string& why) {
  return {400, "text/plain", "Bad request: " + why + "\n", RequestKind::kBadRequest};
}

Response Unavailable(const std::string& why) {
  return {503, "text/plain", "Service unavailable: " + why + "\n", RequestKind::kUnavailable};
}

RequestKind KindOf(QueryKind kind) {
  switch (kind) {
    case QueryKind::kVersionCheck:
      return RequestKind::kVersion;
    case QueryKind::kIdentity:
      return RequestKind::kIdentity;
    case QueryKind::kFlash:
      return RequestKind::kFlash;
    case QueryKind::kSsdQuery:
      return RequestKind::kSsdQuery;
    case QueryKind::kSsdReport:
      return RequestKind::kSsdReport;
  }
  return RequestKind::kBadRequest;
}

Observation ObservationOf(const ServiceQuery& q, std::int64_t now, std::string serialHash) {
  Observation o;
  o.kind = std::string(KindName(q.kind));
  o.receivedAt = now;
  o.vid = q.vid, o.pid = q.pid, o.revision = q.revision, o.vendor = q.vendor;
  o.product = q.productModel, o.maxPower = q.maxPower;
  o.controllerVendor = q.controllerVendor, o.controllerModel = q.controllerModel;
  o.flashId = q.flashId, o.flashCount1 = q.flashCount1, o.flashCount2 = q.flashCount2;
  o.align = q.align, o.capacity = q.capacity, o.ssdFirmware = q.ssdFirmware;
  o.programVersion = q.programVersion;
  o.serialHash = std::move(serialHash);
  return o;
}

// Path and query of a target ("/en/?a" -> "/en/", "a").
std::pair<std::string_view, std::string_view> Split(std::string_view target) {
  const std::size_t mark = target.find('?');
  if (mark == std::string_view::npos) return {target, {}};
  return {target.substr(0, mark), target.substr(mark + 1)};
}

}  // namespace

Service::Service(const Knowledge& knowledge, ObservationStore* store, const SerialHasher* hasher,
                 Clock clock)
    : knowledge_(knowledge), store_(store), hasher_(hasher), clock_(std::move(clock)) {}

Response Service::Handle(std::string_view target, std::string_view origin) const {
  const auto [path, query] = Split(target);
  if (path == kAnswerPath && target.find('?') != std::string_view::npos) {
    return Answer(query, origin);
  }
  if (path == kReportPagePath) return ReportPage(query, origin);
  PageResponse page = SitePage(knowledge_, target);
  return {page.found ? 200 : 404, "text/html; charset=utf-8", std::move(page.html),
          page.found ? RequestKind::kPage : RequestKind::kNotFound};
}

Response Service::Answer(std::string_view encodedQuery, std::string_view origin) const {
  const Parsed<ServiceQuery> parsed = ParseServiceQuery(encodedQuery);
  if (!parsed.value) return BadRequest(parsed.error);
  const ServiceQuery& q = *parsed.value;
  Response response{200, "text/plain", {}, KindOf(q.kind)};
  try {
    if (store_ && q.kind != QueryKind::kVersionCheck) {
      store_->Record(ObservationOf(q, clock_(), hasher_ ? hasher_->Hash(q.serial) : std::string()));
      response.stored = true;
    }
    switch (q.kind) {
      case QueryKind::kVersionCheck:
        response.body = VersionAnswer(knowledge_, q);
        break;
      case QueryKind::kIdentity: {
        std::vector<ControllerCount> observed;
        if (store_) {
          observed = store_->Controllers(q.vid, q.pid, q.revision);
          if (observed.empty()) observed = store_->Controllers(q.vid, q.pid, {});
        }
        response.body = IdentityAnswer(knowledge_, q, observed, origin);
        break;
      }
      case QueryKind::kFlash:
        response.body = FlashAnswer(knowledge_, q);
        break;
      case QueryKind::kSsdQuery: {
        std::vector<ControllerCount> observed;
        if (store_ && !SsdControllerOf(knowledge_, q.productModel)) {
          observed = store_->SsdControllers(q.productModel);
        }
        response.body = SsdAnswer(knowledge_, q, observed);
        break;
      }
      case QueryKind::kSsdReport:
        response.body = SsdReportAnswer();
        break;
    }
  } catch (const StoreUnavailable& e) {
    // Whatever was stored before the failure is kept; the client is told
    // nothing was acknowledged.
    Response failed = Unavailable("the observation store cannot be reached");
    failed.stored = response.stored;
    return failed;
  }
  return response;
}

Response Service::ReportPage(std::string_view encodedQuery, std::string_view origin) const {
  const Parsed<ReportPageQuery> parsed = ParseReportPageQuery(encodedQuery);
  if (!parsed.value) return BadRequest(parsed.error);
  try {
    ReportPageData data;
    data.query = *parsed.value;
    if (store_) {
      data.controllers = store_->Controllers(data.query.vid, data.query.pid, {});
      data.flashIds = store_->FlashIds(data.query.vid, data.query.pid);
      if (hasher_ && !data.query.serial.empty()) {
        data.latestFlash =
            store_->LatestFlash(data.query.vid, data.query.pid, hasher_->Hash(data.query.serial));
      }
    }
    data.observationsKept = store_ != nullptr;
    return {200, "text/html; charset=utf-8", RenderReportPage(knowledge_, data, origin),
            RequestKind::kReportPage};
  } catch (const StoreUnavailable&) {
    return Unavailable("the observation store cannot be reached");
  }
}

std::string Service::LoggedTarget(std::string_view target) const {
  const auto [path, query] = Split(target);
  if (path != kAnswerPath && path != kReportPagePath) return Printable(target.substr(0, 256));
  std::optional<std::string> serial;
  if (path == kAnswerPath) {
    if (auto parsed = ParseServiceQuery(query).value) serial = parsed->serial;
  } else if (auto parsed = ParseReportPageQuery(query).value) {
    serial = parsed->serial;
  }
  if (!serial)
    return std::string(path) + "?<unreadable query of " + std::to_string(query.size()) + " bytes>";
  const std::string decoded = DecodeTarget(query);
  const std::string key = "SN=" + *serial;
  const std::size_t at = decoded.find(key);
  if (at == std::string::npos) return Printable(std::string(path) + "?" + decoded);
  const std::string hashed =
      "SN=h:" + (hasher_ ? hasher_->Hash(*serial).substr(0, kLoggedHashLength) : std::string("-"));
  return Printable(std::string(path) + "?" + decoded.substr(0, at) + hashed +
                   decoded.substr(at + key.size()));
}

}  // namespace zentrova::service
