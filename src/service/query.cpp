/*
 * Parses the program's request targets into typed queries: the target is percent-decoded, its
 * leading key picks the request family, and each family is read by its fixed key order. FindKeys
 * locates each value by searching for the next "&key=", so a value may itself hold "&" or blanks.
 * ReadKeys cuts out those values, and a Fill function copies them into ServiceQuery by position.
 * Every parser refuses values longer than kMaxValueLength and gives back either a query or the
 * reason for a 400 answer. SerialPlace reuses FindKeys so the serial is found exactly where the
 * parsers read it.
 */
#include "service/query.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "service/capacity_verdicts.h"
#include "service/observation_store.h"

namespace zentrova::service {

namespace {

// No value the client sends comes near this; a longer one is not a report
// of a real device.
constexpr std::size_t kMaxValueLength = 512;

// Gives the digit value of one hex character in either case, or -1, which DecodeTarget takes to
// mean that a "%" is kept as it is.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Where the values of `keys` stand, in this order, as "key=value" joined by
// "&": each value runs to the first "&" + next key + "=" after it, the last
// one to the end of the text. Nothing when a key is missing or out of order.
std::optional<std::vector<ValuePlace>> FindKeys(std::string_view text,
                                                std::span<const std::string_view> keys) {
  // Example: "CKV=1&Ver=2.1" with keys {CKV, Ver}: start is 4; "&Ver=" is found at 5, giving
  // {4,5}; the last value runs from 10 to the end, giving {10,13}. Keys are matched by exact case,
  // and the first key must open the text.
  std::vector<ValuePlace> places;
  std::string head = std::string(keys[0]) + "=";
  if (!text.starts_with(head)) return std::nullopt;
  std::size_t start = head.size();
  // The loop runs keys.size() times. Each pass ends the current value at the next key's separator,
  // and the last pass ends it at the text's end.
  for (std::size_t i = 1; i <= keys.size(); ++i) {
    std::size_t end = text.size();
    std::size_t next = end;
    if (i < keys.size()) {
      const std::string separator = "&" + std::string(keys[i]) + "=";
      // The search starts after the current value's start, so an empty value between two
      // separators still parses.
      end = text.find(separator, start);
      if (end == std::string_view::npos) return std::nullopt;
      next = end + separator.size();
    }
    places.push_back({start, end});
    start = next;
  }
  return places;
}

// The values themselves.
std::optional<std::vector<std::string>> ReadKeys(std::string_view text,
                                                 std::span<const std::string_view> keys) {
  const auto places = FindKeys(text, keys);
  if (!places) return std::nullopt;
  std::vector<std::string> values;
  for (const ValuePlace& place : *places) {
    values.emplace_back(text.substr(place.begin, place.end - place.begin));
  }
  return values;
}

// The index of each key here is the index that the Fill functions read, so the two must be
// reordered together.
constexpr std::array<std::string_view, 9> kIdentityKeys = {
    "VID", "PID", "DriverVersion", "SN", "Vendor", "ProductModel", "MaxPower", "CEC", "Ver"};
// The first nine keys repeat kIdentityKeys, so FillFlash can call FillIdentity on the same vector.
constexpr std::array<std::string_view, 16> kFlashKeys = {
    "VID", "PID", "DriverVersion", "SN",  "Vendor", "ProductModel", "MaxPower", "CEC",
    "Ver", "FC",  "CEM",           "CNS", "CES",    "Align",        "capacity", "ZDFX"};
constexpr std::array<std::string_view, 2> kVersionKeys = {"CKV", "Ver"};
constexpr std::array<std::string_view, 7> kReportPageKeys = {"V",  "P",  "DV", "SN",
                                                             "PM", "MP", "VR"};

// The capacity report starts with its own mark, so that a service that
// does not know it refuses it rather than take it for an identity query.
constexpr std::array<std::string_view, 13> kCapacityKeys = {
    "CVR", "VID", "PID",     "DriverVersion", "SN",      "Vendor", "ProductModel",
    "CEC", "CEM", "Verdict", "Usable",        "Claimed", "Ver"};
// A capacity report is told apart by this prefix alone; its values are then read with the full
// kCapacityKeys order.
constexpr std::string_view kCapacityPrefix = "CVR=";
// Digits only; 20 of them hold any 64-bit byte count.
constexpr std::size_t kMaxByteCountDigits = 20;

constexpr std::size_t kSerialIndex = 3;  // SN is the fourth key of the other forms that have one
// SN is one place later in the capacity report because CVR comes first.
constexpr std::size_t kCapacitySerialIndex = 4;
// The fixed VID and PID of this prefix tell an SSD request from a device query, which also begins
// with "VID=".
constexpr std::string_view kSsdPrefix = "VID=SSSS&PID=DDDD&FW=";
constexpr std::size_t kSsdQueryKeyCount = 6;
constexpr std::size_t kFlashKeyCount = 15;  // without the ZDFX mark

// The SSD query's keys in the order the client sends them.
constexpr std::array<std::string_view, 8> kSsdOrder = {"VID",          "PID", "FW",   "SN",
                                                       "ProductModel", "Ver", "SCEC", "SCEM"};

// Any single value over the limit refuses the whole request, and an empty vector passes.
bool ValuesFit(const std::vector<std::string>& values) {
  for (const std::string& value : values) {
    if (value.size() > kMaxValueLength) return false;
  }
  return true;
}

// The positions follow kIdentityKeys; CEC lands in controllerVendor.
void FillIdentity(const std::vector<std::string>& v, ServiceQuery& q) {
  q.vid = v[0], q.pid = v[1], q.revision = v[2], q.serial = v[3], q.vendor = v[4];
  q.productModel = v[5], q.maxPower = v[6], q.controllerVendor = v[7], q.programVersion = v[8];
}

void FillFlash(const std::vector<std::string>& v, ServiceQuery& q) {
  FillIdentity(v, q);
  q.flashId = v[9], q.controllerModel = v[10], q.flashCount1 = v[11], q.flashCount2 = v[12];
  q.align = v[13], q.capacity = v[14];
}

// VID and PID are not copied because the prefix fixes them. The two controller fields are set only
// when the longer report form was read.
void FillSsd(const std::vector<std::string>& v, ServiceQuery& q) {
  q.ssdFirmware = v[2], q.serial = v[3], q.productModel = v[4], q.programVersion = v[5];
  if (v.size() > kSsdQueryKeyCount) q.controllerVendor = v[6], q.controllerModel = v[7];
}

// Every index is one higher than the key's place in the identity form because v[0] is the CVR
// mark; this form has no MaxPower.
void FillCapacity(const std::vector<std::string>& v, ServiceQuery& q) {
  q.vid = v[1], q.pid = v[2], q.revision = v[3], q.serial = v[4], q.vendor = v[5];
  q.productModel = v[6], q.controllerVendor = v[7], q.controllerModel = v[8];
  q.capacityVerdict = v[9], q.usableBytes = v[10], q.claimedBytes = v[11];
  q.programVersion = v[12];
}

// Only ASCII digits pass, with no sign or blank. An empty text and a text of 21 or more digits are
// refused.
bool IsByteCount(std::string_view text) {
  return !text.empty() && text.size() <= kMaxByteCountDigits &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// a <= b for two byte counts, whatever their leading zeros (20 digits may
// not fit 64 bits, so the digits are compared).
bool NotAbove(std::string_view a, std::string_view b) {
  // Leading zeros are dropped so that the lengths compare the magnitudes. An all-zero count
  // becomes empty and so sorts below any nonzero one.
  const auto significant = [](std::string_view digits) {
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
  };
  a = significant(a);
  b = significant(b);
  // Example: "0012" against "9" gives "12" against "9". The lengths differ (2 > 1), so the answer
  // is false. When lengths are equal, a lexical compare of digits matches numeric order.
  if (a.size() != b.size()) return a.size() < b.size();
  return a <= b;
}

Parsed<ServiceQuery> Refused(std::string why) { return {std::nullopt, std::move(why)}; }

Parsed<ServiceQuery> ReadCapacityReport(std::string_view text) {
  const auto values = ReadKeys(text, std::span<const std::string_view>(kCapacityKeys));
  // The CVR value must be exactly "1"; any other mark is refused like a missing key.
  if (!values || (*values)[0] != "1") {
    return Refused(
        "a capacity report reads ?CVR=1 and the keys VID, PID, DriverVersion, SN, Vendor, "
        "ProductModel, CEC, CEM, Verdict, Usable, Claimed and Ver in this order");
  }
  if (!ValuesFit(*values)) return Refused("a value of the query is too long");
  ServiceQuery query;
  query.kind = QueryKind::kCapacityReport;
  FillCapacity(*values, query);
  // The checks run in this order because NotAbove is only numeric once IsByteCount has confirmed
  // that both texts are plain digits.
  if (!IsCapacityVerdict(query.capacityVerdict)) {
    return Refused("the verdict is none of genuine, wrap-around, limbo, chain and damaged");
  }
  if (!IsByteCount(query.usableBytes) || !IsByteCount(query.claimedBytes)) {
    return Refused("Usable and Claimed are byte counts of at most 20 digits");
  }
  if (!NotAbove(query.usableBytes, query.claimedBytes)) {
    return Refused("the usable bytes exceed the claimed bytes");
  }
  return {query, {}};
}

Parsed<ServiceQuery> ReadSsd(std::string_view text) {
  ServiceQuery query;
  const std::span<const std::string_view> all(kSsdOrder);
  // The eight-key report is tried first. Read with six keys, its extra "&SCEC=..&SCEM=.." would
  // otherwise be swallowed into Ver, because the last value runs to the end.
  if (auto values = ReadKeys(text, all)) {
    query.kind = QueryKind::kSsdReport;
    if (!ValuesFit(*values)) return Refused("a value of the query is too long");
    FillSsd(*values, query);
    return {query, {}};
  }
  if (auto values = ReadKeys(text, all.first(kSsdQueryKeyCount))) {
    query.kind = QueryKind::kSsdQuery;
    if (!ValuesFit(*values)) return Refused("a value of the query is too long");
    FillSsd(*values, query);
    return {query, {}};
  }
  return Refused("an SSD query needs the keys VID, PID, FW, SN, ProductModel and Ver in order");
}

Parsed<ServiceQuery> ReadDevice(std::string_view text) {
  ServiceQuery query;
  const std::span<const std::string_view> flash(kFlashKeys);
  std::optional<std::vector<std::string>> values = ReadKeys(text, flash);
  // Forms are tried from longest to shortest for the same reason as in ReadSsd. Only the ZDFX
  // key's presence sets the flag; its value is not looked at.
  if (values) {
    query.kind = QueryKind::kFlash;
    query.zdfx = true;
  } else if ((values = ReadKeys(text, flash.first(kFlashKeyCount)))) {
    query.kind = QueryKind::kFlash;
  } else if ((values = ReadKeys(text, std::span<const std::string_view>(kIdentityKeys)))) {
    query.kind = QueryKind::kIdentity;
  } else {
    return Refused(
        "a device query needs the keys VID, PID, DriverVersion, SN, Vendor, ProductModel, "
        "MaxPower, CEC and Ver in this order");
  }
  if (!ValuesFit(*values)) return Refused("a value of the query is too long");
  if (query.kind == QueryKind::kFlash) {
    FillFlash(*values, query);
  } else {
    FillIdentity(*values, query);
  }
  return {query, {}};
}

}  // namespace

// The name for the SSD report comes from the shared constant kSsdReportKind. Only a value outside
// the enum reaches "unknown".
std::string_view KindName(QueryKind kind) {
  switch (kind) {
    case QueryKind::kVersionCheck:
      return "version";
    case QueryKind::kIdentity:
      return "identity";
    case QueryKind::kFlash:
      return "flash";
    case QueryKind::kSsdQuery:
      return "ssd_query";
    case QueryKind::kSsdReport:
      return kSsdReportKind;
    case QueryKind::kCapacityReport:
      return "capacity_report";
  }
  return "unknown";
}

std::string DecodeTarget(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" is decoded only when two hex digits follow it. Example: "A%26B" becomes "A&B", while
    // "%zz" stays as it stands.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

Parsed<ServiceQuery> ParseServiceQuery(std::string_view encodedQuery) {
  // Decoding comes before the key search, so an encoded separator inside a value is found like a
  // plain one.
  const std::string text = DecodeTarget(encodedQuery);
  // The prefixes are tested in this order because the SSD prefix must win over the plain "VID=",
  // which any SSD query also starts with.
  if (text.starts_with("CKV=")) {
    auto values = ReadKeys(text, std::span<const std::string_view>(kVersionKeys));
    if (!values || (*values)[0] != "1") return Refused("a version check reads ?CKV=1&Ver=...");
    if (!ValuesFit(*values)) return Refused("a value of the query is too long");
    ServiceQuery query;
    query.kind = QueryKind::kVersionCheck;
    query.programVersion = (*values)[1];
    return {query, {}};
  }
  if (text.starts_with(kSsdPrefix)) return ReadSsd(text);
  if (text.starts_with(kCapacityPrefix)) return ReadCapacityReport(text);
  if (text.starts_with("VID=")) return ReadDevice(text);
  return Refused("the query is none of the service's requests");
}

Parsed<ReportPageQuery> ParseReportPageQuery(std::string_view encodedQuery) {
  const std::string text = DecodeTarget(encodedQuery);
  auto values = ReadKeys(text, std::span<const std::string_view>(kReportPageKeys));
  if (!values) {
    return {std::nullopt, "the report page needs the keys V, P, DV, SN, PM, MP and VR in order"};
  }
  if (!ValuesFit(*values)) return {std::nullopt, "a value of the query is too long"};
  const auto& v = *values;
  // The fields are copied in kReportPageKeys order.
  return {ReportPageQuery{v[0], v[1], v[2], v[3], v[4], v[5], v[6]}, {}};
}

std::optional<ValuePlace> SerialPlace(std::string_view decodedQuery) {
  // The keys up to the one after SN decide where the serial stands, so the
  // shortest form of each request finds it in the longer ones too.
  struct Form {
    std::span<const std::string_view> keys;
    std::size_t serial;
  };
  // Only the keys through the one after SN are used, so a flash query matches the identity form
  // and an SSD report matches the six-key SSD form. A version check matches none of the forms and
  // gives nothing.
  const Form forms[] = {
      {decodedQuery.starts_with(kSsdPrefix)
           ? std::span<const std::string_view>(kSsdOrder).first(kSsdQueryKeyCount)
           : std::span<const std::string_view>(kIdentityKeys),
       kSerialIndex},
      {std::span<const std::string_view>(kCapacityKeys).first(kCapacitySerialIndex + 2),
       kCapacitySerialIndex},
      {std::span<const std::string_view>(kReportPageKeys), kSerialIndex}};
  for (const Form& form : forms) {
    // The first form that matches wins; the first key of each form differs, so at most one can
    // match.
    if (auto places = FindKeys(decodedQuery, form.keys)) return (*places)[form.serial];
  }
  return std::nullopt;
}

}  // namespace zentrova::service
