/*
 * Routes one request target to a response and renders the access-log form of a target. Handle
 * splits path from query and sends /en/ requests with a query to Answer, /ByReport.php to
 * ReportPage and everything else to the site pages. Answer records an observation before it builds
 * the answer, so identity and SSD answers can count the device just reported. Both store-using
 * paths turn StoreUnavailable into a 503. LoggedTarget decodes the query, swaps the serial value
 * for a hash prefix and hides queries it cannot read.
 */
#include "service/service.h"

#include <cctype>
#include <optional>

#include "service/answers.h"
#include "service/pages.h"
#include "service/query.h"
#include "service/report_page.h"

namespace zentrova::service {

namespace {

constexpr std::string_view kAnswerPath = "/en/";
constexpr std::string_view kReportPagePath = "/ByReport.php";
// Characters of the serial's keyed hash kept in a logged target.
constexpr std::size_t kLoggedHashLength = 16;
constexpr std::string_view kHex = "0123456789ABCDEF";

// Control bytes and bytes above 0x7E as \xNN, so a log line stays one line.
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // '\' is escaped too, so a logged \x41 can only come from an escaped byte, never from the text
    // itself. Example: a tab (0x09) becomes \x09, a byte 0xC3 becomes \xC3.
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      out.push_back(c);
    } else {
      out += "\\x";
      // High nibble then low nibble: 0xC3 gives kHex[12] 'C', then kHex[3] '3'.
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

Response BadRequest(const std::string& why) {
  return {400, "text/plain", "Bad request: " + why + "\n", RequestKind::kBadRequest};
}

// `failure` is the store's own reason, for the log only.
Response Unavailable(const std::string& why, std::string failure) {
  Response response{503, "text/plain", "Service unavailable: " + why + "\n",
                    RequestKind::kUnavailable};
  response.failure = std::move(failure);
  return response;
}

// Each QueryKind has a case; the return after the switch is reached only by a value outside the
// enum.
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
    case QueryKind::kCapacityReport:
      return RequestKind::kCapacityReport;
  }
  return RequestKind::kBadRequest;
}

// The serial itself never goes in; only its keyed hash, which is empty when the service has no
// hasher.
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
  o.capacityVerdict = q.capacityVerdict, o.usableBytes = q.usableBytes;
  o.claimedBytes = q.claimedBytes;
  o.serialHash = std::move(serialHash);
  return o;
}

// The path of an absolute-form target ("http://host/en/" -> "/en/").
std::string_view OriginForm(std::string_view path) {
  const std::size_t scheme = path.find("://");
  if (scheme == std::string_view::npos ||
      path.substr(0, scheme).find('/') != std::string_view::npos)
    return path;
  const std::size_t slash = path.find('/', scheme + 3);
  return slash == std::string_view::npos ? std::string_view("/") : path.substr(slash);
}

// Whether a decoded query names a serial number anywhere ("SN=", any case).
bool HoldsSerialKey(std::string_view decoded) {
  // Each '=' is checked for the two characters just before it, so "SN=", "sn=" and "xsn=" all
  // match, wherever they stand in the query.
  for (std::size_t at = decoded.find('='); at != std::string_view::npos;
       at = decoded.find('=', at + 1)) {
    if (at >= 2 && std::toupper(static_cast<unsigned char>(decoded[at - 2])) == 'S' &&
        std::toupper(static_cast<unsigned char>(decoded[at - 1])) == 'N') {
      return true;
    }
  }
  return false;
}

// Path and query of a target ("/en/?a" -> "/en/", "a").
std::pair<std::string_view, std::string_view> Split(std::string_view target) {
  // Only the first '?' splits; any later one stays in the query.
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
  // "/en/" without '?' falls through to the site pages, while "/en/?" goes to Answer with an empty
  // query.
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
    // Version checks are never stored. The record comes before the answer, so the counts an
    // identity or SSD answer reads already include this report.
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
        CapacityVerdictCount verdicts;
        if (store_) {
          observed = store_->Controllers(q.vid, q.pid, q.revision);
          // No controller seen for this revision: the counts over the VID/PID fall back to all
          // revisions, which an empty revision asks the store for.
          if (observed.empty()) observed = store_->Controllers(q.vid, q.pid, {});
          verdicts = store_->CapacityVerdicts(q.vid, q.pid);
        }
        response.body = IdentityAnswer(knowledge_, q, observed, verdicts, origin);
        break;
      }
      case QueryKind::kFlash:
        response.body = FlashAnswer(knowledge_, q);
        break;
      case QueryKind::kSsdQuery: {
        std::vector<ControllerCount> observed;
        // The store is asked only when the knowledge names no controller for the model.
        if (store_ && !SsdControllerOf(knowledge_, q.productModel)) {
          observed = store_->SsdControllers(q.productModel);
        }
        response.body = SsdAnswer(knowledge_, q, observed);
        break;
      }
      case QueryKind::kSsdReport:
        response.body = SsdReportAnswer();
        break;
      case QueryKind::kCapacityReport:
        response.body = CapacityReportAnswer();
        break;
    }
  } catch (const StoreUnavailable& e) {
    // Whatever was stored before the failure is kept; the client is told
    // nothing was acknowledged.
    Response failed = Unavailable("the observation store cannot be reached", e.what());
    // stored stays true when the record succeeded and a later read failed, so the log shows the
    // observation was kept.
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
    // Only what everyone reported for the VID/PID: nothing is looked up by
    // the serial number, so the page cannot tell whether a serial was ever
    // reported, nor show that device's own reports.
    if (store_) {
      data.controllers = store_->Controllers(data.query.vid, data.query.pid, {});
      data.flashIds = store_->FlashIds(data.query.vid, data.query.pid);
      data.verdicts = store_->CapacityVerdicts(data.query.vid, data.query.pid);
    }
    // Tells the renderer whether a store exists at all, apart from whether it returned any rows.
    data.observationsKept = store_ != nullptr;
    return {200, "text/html; charset=utf-8", RenderReportPage(knowledge_, data, origin),
            RequestKind::kReportPage};
  } catch (const StoreUnavailable& e) {
    return Unavailable("the observation store cannot be reached", e.what());
  }
}

std::string LogText(std::string_view text) { return Printable(text); }

std::string Service::LoggedTarget(std::string_view target) const {
  const auto [path, query] = Split(target);
  // No query: the target is cut to 256 bytes before escaping, so the logged form is at most 1024
  // characters even when every byte is escaped.
  if (target.find('?') == std::string_view::npos) return Printable(target.substr(0, 256));
  const std::string decoded = DecodeTarget(query);
  // SerialPlace gives the serial value's byte range in the decoded query; only the value is
  // swapped and the key kept. Example: "SN=ABC&x=1" logs as "SN=h:" plus up to 16 hash characters,
  // then "&x=1"; without a hasher the value shows as "h:-".
  if (const std::optional<ValuePlace> place = SerialPlace(decoded)) {
    const std::string serial = decoded.substr(place->begin, place->end - place->begin);
    const std::string hashed =
        "h:" + (hasher_ ? hasher_->Hash(serial).substr(0, kLoggedHashLength) : std::string("-"));
    return Printable(std::string(path) + "?" + decoded.substr(0, place->begin) + hashed +
                     decoded.substr(place->end));
  }
  // A query that may hold a serial but cannot be read as a request is not
  // shown, whatever its path; nor is any unreadable query of a request path.
  const std::string_view ownPath = OriginForm(path);
  // The serial key is looked for in the decoded text, but the query is parsed raw, as Answer and
  // ReportPage parse it; ownPath lets an absolute-form target be judged by its own path.
  const bool unreadable = HoldsSerialKey(decoded) ||
                          (ownPath == kAnswerPath && !ParseServiceQuery(query).value) ||
                          (ownPath == kReportPagePath && !ParseReportPageQuery(query).value);
  if (unreadable) {
    // Only the query's encoded size is shown, none of its bytes.
    return Printable(std::string(path)) + "?<unreadable query of " + std::to_string(query.size()) +
           " bytes>";
  }
  // A readable query of either request path is shown decoded; no serial was found in it above.
  if (ownPath == kAnswerPath || ownPath == kReportPagePath) {
    return Printable(std::string(path) + "?" + decoded);
  }
  // Any other path shows the raw target, cut to 256 bytes as a target with no query is.
  return Printable(target.substr(0, 256));
}

}  // namespace zentrova::service
