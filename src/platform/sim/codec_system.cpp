// The codec's system sections: clock, os and registry.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "platform/ascii_case.h"
#include "platform/sim/machine_text.h"
#include "platform/sim/section_codec.h"

namespace zentrova::platform::sim {
namespace {

// Size of the clock text including the terminating NUL that sizeof counts on a string literal: 19
// characters plus one, 20 bytes, which is the buffer WriteClock hands to strftime.
constexpr std::size_t kClockTextSize = sizeof("YYYY-MM-DD HH:MM:SS");

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Counts January and February as the last months of the previous year, so the leap day falls at
  // the end of the computed year and the day-of-year formula below needs no leap test. For
  // example, 2024-02-10 is computed as part of year 2023.
  y -= m <= 2 ? 1 : 0;
  // An era is a 400-year cycle of 146097 days; subtracting 399 from negative years makes the
  // division round toward minus infinity instead of toward zero.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = static_cast<int>(y - era * 400);
  // Day of the year counted from March 1, in 0..365; (153 * month + 2) / 5 gives the days before a
  // month of the March-based year, e.g. 0 for March and 31 for April.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  // Adds one leap day for every fourth year of the era and removes one for every hundredth.
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Subtracting 719468 moves the origin so that 1970-01-01 gives 0: that date gives era 4, yoe 369
  // and doe 135080, and 4 * 146097 + 135080 is exactly 719468.
  return era * 146097 + doe - 719468;
}

// Gregorian leap rule: 2024 and 2000 are leap years, while 1900 is not.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Expects m in 1..12, because it indexes the table with m - 1; ReadClock only calls it after
  // checking that range.
  return m == 2 && IsLeap(y) ? 29 : kDays[static_cast<std::size_t>(m - 1)];
}

// The plain form leaves out productType and suiteMask, matching the keys ReadOs accepts under
// "plain"; servicePack is held as 8-bit text and converted to UTF-8 for the JSON.
Json WriteVersion(const OsVersion& v, bool extended) {
  Json out{{"platformId", v.platformId},
           {"major", v.major},
           {"minor", v.minor},
           {"build", v.build},
           {"servicePack", Latin1ToUtf8(v.servicePack)}};
  if (extended) {
    out["productType"] = v.productType;
    out["suiteMask"] = v.suiteMask;
  }
  return out;
}

}  // namespace

// A kFixed clock compares only its six calendar fields, so tm_wday, tm_yday and tm_isdst are
// ignored; ReadClock derives these from those six fields. Other kinds are equal whenever the kinds
// match.
bool Clock::operator==(const Clock& other) const {
  if (kind != other.kind) return false;
  if (kind != Kind::kFixed) return true;
  return time.tm_year == other.time.tm_year && time.tm_mon == other.time.tm_mon &&
         time.tm_mday == other.time.tm_mday && time.tm_hour == other.time.tm_hour &&
         time.tm_min == other.time.tm_min && time.tm_sec == other.time.tm_sec;
}

// Copies the same version numbers into plain and extended, but sets productType and suiteMask only
// after plain was copied, so plain keeps OsVersion's own defaults for them; actual and native stay
// empty.
OsRecord DefaultOs() {
  OsVersion v;
  v.platformId = 2;
  v.major = 6;
  v.minor = 1;
  v.build = 7601;
  v.servicePack = "Service Pack 1";
  OsRecord record;
  record.plain = v;
  v.productType = 1;
  v.suiteMask = 0x0100;
  record.extended = v;
  return record;
}

Clock MachineReader::ReadClock(const Json& value, const std::string& path) const {
  const std::string text = reader_.Utf8(value, path);
  Clock clock;
  if (text == "fail") {
    clock.kind = Clock::Kind::kFail;
    return clock;
  }
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  // The fixed length, the separator positions and the character whitelist reject signs and blanks
  // that sscanf's %d would accept. The trailing %c must find nothing, so a count of exactly 6
  // proves nothing follows the seconds; "2024-1-05 10:00:00" fails at text[7].
  const bool shaped =
      text.size() == 19 && text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':' &&
      text[16] == ':' &&
      std::all_of(
          text.begin(), text.end(),
          [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == ' ' || c == ':'; }) &&
      std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) == 6;
  if (!shaped) {
    reader_.Fail(path, "bad clock \"" + text + "\" (expected \"YYYY-MM-DD HH:MM:SS\" or \"fail\")");
  }
  // The || chain tests the month range before DaysInMonth is called, so an out-of-range month
  // never indexes its table; 2023-02-29 is rejected while 2024-02-29 passes. Negative fields
  // cannot reach here because only digits are allowed.
  if (y < 1900 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 ||
      s > 59) {
    reader_.Fail(path, "clock \"" + text + "\" is not a valid date and time");
  }
  clock.kind = Clock::Kind::kFixed;
  std::tm& tm = clock.time;
  // Fills struct tm by its own conventions: years since 1900 and zero-based months, so 2024-03-01
  // becomes tm_year 124, tm_mon 2.
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = 0;
  const std::int64_t days = DaysFromCivil(y, mo, d);
  // Adding 11 before the second % 7 keeps the result in 0..6 (Sunday 0) even though % gives
  // negative remainders for dates before 1970: 1970-01-01 gives (0 + 11) % 7 = 4, and 1969-12-31
  // gives (-1 + 11) % 7 = 3.
  tm.tm_wday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  // Zero-based day of the year: 0 for January 1, and 60 for 2024-03-01 because 2024 is a leap
  // year.
  tm.tm_yday = static_cast<int>(days - DaysFromCivil(y, 1, 1));
  return clock;
}

// The inverse of ReadClock: kFail becomes "fail", kReal becomes JSON null, and only kFixed falls
// through to formatting.
Json WriteClock(const Clock& clock) {
  switch (clock.kind) {
    case Clock::Kind::kReal:
      return nullptr;
    case Clock::Kind::kFail:
      return "fail";
    case Clock::Kind::kFixed:
      break;
  }
  std::array<char, kClockTextSize> text{};
  // For a four-digit year, the formatted text fills the 20-byte buffer exactly, NUL included.
  std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &clock.time);
  return text.data();
}

// Each of the four keys is optional, and a null member is skipped like an absent one. "extended"
// and "actual" take two more fields than "plain", and "native" is a single text.
OsRecord MachineReader::ReadOs(const Json& value, const std::string& path) const {
  reader_.Object(value, path, {"extended", "plain", "actual", "native"});
  OsRecord record;
  for (const auto& [key, form] : value.items()) {
    if (form.is_null()) continue;
    const std::string at = PathKey(path, key);
    if (key == "native") {
      record.native = reader_.Text(form, at);
      continue;
    }
    // "actual" is checked like "extended" but stored in its own slot below.
    const bool extended = key == "extended" || key == "actual";
    if (extended) {
      reader_.Object(
          form, at,
          {"platformId", "major", "minor", "build", "servicePack", "productType", "suiteMask"});
    } else {
      reader_.Object(form, at, {"platformId", "major", "minor", "build", "servicePack"});
    }
    OsVersion v;
    // Fields missing from the JSON keep OsVersion's defaults, not the values DefaultOs uses.
    for (const auto& [field, x] : form.items()) {
      const std::string fp = PathKey(at, field);
      if (field == "platformId") v.platformId = reader_.U32(x, fp);
      if (field == "major") v.major = reader_.U32(x, fp);
      if (field == "minor") v.minor = reader_.U32(x, fp);
      if (field == "build") v.build = reader_.U32(x, fp);
      if (field == "servicePack") v.servicePack = reader_.Text(x, fp);
      if (field == "productType") v.productType = reader_.U8(x, fp);
      if (field == "suiteMask") v.suiteMask = reader_.U16(x, fp);
    }
    if (key == "actual") {
      record.actual = v;
    } else {
      (extended ? record.extended : record.plain) = v;
    }
  }
  return record;
}

// Writes only the records that are present; "actual" is written with the extended fields, so
// ReadOs reads it back the same way.
Json WriteOs(const OsRecord& os) {
  Json out = Json::object();
  if (os.extended) out["extended"] = WriteVersion(*os.extended, true);
  if (os.plain) out["plain"] = WriteVersion(*os.plain, false);
  if (os.actual) out["actual"] = WriteVersion(*os.actual, true);
  if (os.native) out["native"] = Latin1ToUtf8(*os.native);
  return out;
}

// Matches key and value names case-insensitively by folding ASCII letters to lower case, and keeps
// the first spelling seen as the name. "Software" and "SOFTWARE" therefore both fill
// registry["software"], which stays named "Software".
Registry MachineReader::ReadRegistry(const Json& value, const std::string& path) const {
  reader_.AnyObject(value, path);
  Registry registry;
  for (const auto& [key, values] : value.items()) {
    const std::string at = PathKey(path, key);
    reader_.AnyObject(values, at);
    const auto keyText = Utf8ToLatin1(key);
    if (!keyText) reader_.Fail(at, "key has characters beyond U+00FF");
    RegistryKey& target = registry[ToAsciiLower(*keyText)];
    if (target.name.empty()) target.name = *keyText;
    for (const auto& [name, data] : values.items()) {
      const std::string vp = PathKey(at, name);
      const auto nameText = Utf8ToLatin1(name);
      if (!nameText) reader_.Fail(vp, "value name has characters beyond U+00FF");
      RegistryValue& slot = target.values[ToAsciiLower(*nameText)];
      if (slot.name.empty()) slot.name = *nameText;
      // A value name that folds to one already seen overwrites the earlier text but keeps the
      // first spelling.
      slot.text = reader_.Text(data, vp);
    }
  }
  return registry;
}

// Writes each key under its stored spelling, not its folded form, in the order of the folded map,
// converting every 8-bit text back to UTF-8.
Json WriteRegistry(const Registry& registry) {
  Json out = Json::object();
  for (const auto& [folded, key] : registry) {
    Json values = Json::object();
    for (const auto& [foldedName, value] : key.values) {
      values[Latin1ToUtf8(value.name)] = Latin1ToUtf8(value.text);
    }
    out[Latin1ToUtf8(key.name)] = std::move(values);
  }
  return out;
}

}  // namespace zentrova::platform::sim

namespace zentrova::platform::sim {

// The PCI vendor names: {"144D": "Samsung Electronics Co Ltd", ...}, keys of
// four hex digits.
std::map<std::uint16_t, std::string> MachineReader::ReadPciVendors(const Json& value,
                                                                   const std::string& path) const {
  reader_.AnyObject(value, path);
  std::map<std::uint16_t, std::string> vendors;
  for (const auto& [key, name] : value.items()) {
    const std::string at = PathKey(path, key);
    // Requires exactly four hex digits in either case, so stoul can neither throw nor exceed 16
    // bits. "144d" and "144D" both map to 0x144D, and whichever comes later in iteration
    // overwrites the other.
    const bool hex = key.size() == 4 && std::all_of(key.begin(), key.end(), [](char c) {
                       return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                     });
    if (!hex) reader_.Fail(at, "a PCI vendor ID is four hex digits");
    vendors[static_cast<std::uint16_t>(std::stoul(key, nullptr, 16))] = reader_.Utf8(name, at);
  }
  return vendors;
}

// The drive database's text, at most as long as a backend reads one.
std::string MachineReader::ReadDriveDatabase(const Json& value, const std::string& path) const {
  std::string text = reader_.Text(value, path);
  // The limit is checked on the 8-bit text after conversion from UTF-8, so it counts one byte per
  // character.
  if (text.size() > kDriveDatabaseMaxBytes) {
    reader_.Fail(
        path, "a drive database is at most " + std::to_string(kDriveDatabaseMaxBytes) + " bytes");
  }
  return text;
}

// Writes each ID as four upper-case hex digits, e.g. 0x144d as "144D"; the 5-byte buffer holds
// those digits and the NUL, which covers every 16-bit value.
Json WritePciVendors(const std::map<std::uint16_t, std::string>& vendors) {
  Json out = Json::object();
  for (const auto& [id, name] : vendors) {
    char key[5];
    std::snprintf(key, sizeof key, "%04X", id);
    out[key] = name;
  }
  return out;
}

}  // namespace zentrova::platform::sim
