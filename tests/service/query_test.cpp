// The service reads the requests exactly as the program builds and sends
// them: the addresses here come from the client's own functions and go
// through the client's request-line encoding.

#include "service/query.h"

#include <gtest/gtest.h>

#include "net/net_state.h"
#include "net/query_texts.h"
#include "platform/web/request_line.h"

namespace zentrova::service {
namespace {

// The host of this site starts with "www", and the identity queries below are all built on it.
constexpr std::string_view kSite = "http://www.test.localhost:8080/en/";

// The query part of an address as it arrives on the wire.
std::string WireQuery(const std::string& address) {
  // Encodes the whole address the way a request line carries it, then keeps what follows the first
  // '?'; if there is no '?', find gives npos, npos + 1 wraps to 0, and the whole text is returned.
  const std::string wire = platform::EncodeForRequestLine(address);
  return wire.substr(wire.find('?') + 1);
}

// A baseline identity row; its ProductString "DataTraveler 3.0" is read back as
// "DataTraveler_3.0".
core::Row DeviceRow() {
  core::Row row{};
  row[core::VidText] = "0951";
  row[core::PidText] = "1643";
  row[core::RevisionString] = "PMAP";
  row[core::SerialNumber] = "001CC0EC3490";
  row[core::VendorString] = "Kingston";
  row[core::ProductString] = "DataTraveler 3.0";
  row[core::MaxPower] = "200";
  return row;
}

struct Case {
  std::string name;
  std::string field;  // what the row holds
  core::Field where;
  // The check reads the vendor field when `where` is VendorString, and the serial otherwise.
  std::string read;  // what the service reads back
};

TEST(QueryTest, IdentityValuesComeBackAsTheClientSentThem) {
  // Blanks at the ends are trimmed while inner blanks stay, "++" comes back as "&", and raw GBK
  // bytes and marks such as ?, #, % and & come back unchanged.
  const std::vector<Case> cases = {
      {"plain", "Kingston", core::VendorString, "Kingston"},
      {"blanks in the vendor", "  Mass  Storage ", core::VendorString, "Mass  Storage"},
      {"www rewritten", "www Flash", core::VendorString, "zentrova Flash"},
      {"++ became &", "AB++CD", core::SerialNumber, "AB&CD"},
      {"GBK bytes", "\xC9\xC8\xC7\xF8", core::VendorString, "\xC9\xC8\xC7\xF8"},
      {"hash mark", "12#34", core::SerialNumber, "12#34"},
      {"percent sign", "100%OK", core::VendorString, "100%OK"},
      {"equals sign", "a=b", core::SerialNumber, "a=b"},
      {"marks a value must encode", "A?B#C%41&D[1]", core::SerialNumber, "A?B#C%41&D[1]"},
      {"marks a value must encode", "50%? #1 & [2]", core::VendorString, "50%? #1 & [2]"},
  };
  for (const Case& c : cases) {
    core::Row row = DeviceRow();
    row[c.where] = c.field;
    // The address goes the full way: built by the client, encoded for the request line, then
    // parsed by the service.
    const auto parsed = ParseServiceQuery(WireQuery(net::IdentityQueryAddress(row, kSite)));
    ASSERT_TRUE(parsed.value) << c.name << ": " << parsed.error;
    EXPECT_EQ(parsed.value->kind, QueryKind::kIdentity) << c.name;
    EXPECT_EQ(c.where == core::VendorString ? parsed.value->vendor : parsed.value->serial, c.read)
        << c.name;
    EXPECT_EQ(parsed.value->vid, "0951") << c.name;
    EXPECT_EQ(parsed.value->productModel, "DataTraveler_3.0") << c.name;
    EXPECT_EQ(parsed.value->maxPower, "200") << c.name;
    EXPECT_EQ(parsed.value->programVersion, net::kProgramVersion) << c.name;
  }
}

TEST(QueryTest, FlashQueriesCarryTheFlashFieldsWithOrWithoutTheMark) {
  core::Row row = DeviceRow();
  row[core::ControllerVendor] = "Phison";
  row[core::ControllerModel] = "PS2251-07";
  row[core::FlashId] = "98DE9482";
  row[core::FlashCount1] = "1";
  row[core::FlashCount2] = "2";
  row[core::PartitionOffset] = "1024 KB";
  row[core::CapacityMb] = "7632";
  // The flash address extends the identity address; the marked copy must parse too, with zdfx set
  // only for it.
  const std::string flash = net::FlashQueryAddress(net::IdentityQueryAddress(row, kSite), row);
  for (const std::string& address : {flash, net::WithZdfxMark(flash)}) {
    const auto parsed = ParseServiceQuery(WireQuery(address));
    ASSERT_TRUE(parsed.value) << parsed.error;
    const ServiceQuery& q = *parsed.value;
    EXPECT_EQ(q.kind, QueryKind::kFlash);
    EXPECT_EQ(q.zdfx, address != flash);
    EXPECT_EQ(q.controllerVendor, "Phison");
    EXPECT_EQ(q.controllerModel, "PS2251-07");
    EXPECT_EQ(q.flashId, "98DE9482");
    EXPECT_EQ(q.flashCount1, "1");
    EXPECT_EQ(q.flashCount2, "2");
    // The PartitionOffset text "1024 KB" comes back as align "1".
    EXPECT_EQ(q.align, "1");
    EXPECT_EQ(q.capacity, "7632");
    EXPECT_EQ(q.programVersion, net::kProgramVersion);
  }
}

TEST(QueryTest, VersionAndSsdRequestsAreRecognised) {
  core::Row row{};
  row[core::SsdFirmware] = "2.15";
  row[core::SerialNumber] = "OCZ-8K2R";
  row[core::FriendlyName] = "OCZ-VERTEX3 SSD";
  row[core::ControllerVendor] = "SandForce";
  row[core::ControllerModel] = "SF-2200";
  // This site's host has no "www", unlike kSite.
  const std::string site = "http://zentrova.test.localhost:8080/en/";
  const std::string ssd = net::SsdQueryAddress(site, net::SsdQueryTemplate(row));

  auto version = ParseServiceQuery(WireQuery(net::VersionCheckAddress(site)));
  ASSERT_TRUE(version.value);
  EXPECT_EQ(version.value->kind, QueryKind::kVersionCheck);
  EXPECT_EQ(version.value->programVersion, net::kProgramVersion);

  auto query = ParseServiceQuery(WireQuery(ssd));
  ASSERT_TRUE(query.value) << query.error;
  EXPECT_EQ(query.value->kind, QueryKind::kSsdQuery);
  // Here the FriendlyName keeps its blank, whereas the identity query's ProductString came back
  // with an underscore.
  EXPECT_EQ(query.value->productModel, "OCZ-VERTEX3 SSD");
  EXPECT_EQ(query.value->ssdFirmware, "2.15");

  // The report address is built from the query address together with the row, and it carries the
  // controller fields.
  auto report = ParseServiceQuery(WireQuery(net::SsdReportAddress(ssd, row)));
  ASSERT_TRUE(report.value) << report.error;
  EXPECT_EQ(report.value->kind, QueryKind::kSsdReport);
  EXPECT_EQ(report.value->controllerVendor, "SandForce");
  EXPECT_EQ(report.value->controllerModel, "SF-2200");
}

TEST(QueryTest, ReportPageQueryIsReadByItsKeys) {
  core::Row row = DeviceRow();
  row[core::SerialNumber] = "AB++CD";
  const std::string address =
      "http://zentrova.test.localhost/ByReport.php?" + net::ShortIdentityQuery(row);
  const auto parsed = ParseReportPageQuery(WireQuery(address));
  ASSERT_TRUE(parsed.value) << parsed.error;
  // The report page reads "AB++CD" unchanged, whereas the identity query above turns "++" into
  // "&".
  EXPECT_EQ(parsed.value->serial, "AB++CD");
  EXPECT_EQ(parsed.value->productModel, "DataTraveler_3.0");
  EXPECT_EQ(parsed.value->programVersion, net::kProgramVersion);
}

TEST(QueryTest, RequestsThatAreNoneOfTheClientsAreRefusedWithAReason) {
  const std::string longValue(600, 'A');
  // These texts are passed to ParseServiceQuery as they stand, without WireQuery: empty, an
  // unknown key, incomplete key sets, keys out of order, and a 600-character value. Each must fail
  // with a non-empty error.
  for (const std::string& query :
       std::vector<std::string>{"", "foo=bar", "VID=0951&PID=1643", "CKV=2&Ver=1",
                                "VID=1&DriverVersion=x&PID=2", "VID=SSSS&PID=DDDD&FW=1&SN=2",
                                "VID=" + longValue +
                                    "&PID=1&DriverVersion=&SN=&Vendor=&ProductModel="
                                    "&MaxPower=0&CEC=&Ver=1"}) {
    const auto parsed = ParseServiceQuery(query);
    EXPECT_FALSE(parsed.value) << query;
    EXPECT_FALSE(parsed.error.empty()) << query;
  }
}

// A capacity report as `zentrova --verify-capacity` sends it.
std::string CapacityReport(const std::string& verdict = "wrap-around",
                           const std::string& usable = "8053063680",
                           const std::string& claimed = "68719476736") {
  // Passed raw, with blanks and a bare "&" inside the SN value; the parser still reads "AB&CD" as
  // the serial.
  return "CVR=1&VID=13FE&PID=3600&DriverVersion=8.07&SN=AB&CD&Vendor=Generic Mass"
         "&ProductModel=Flash_Disk&CEC=Phison&CEM=PS2251-07&Verdict=" +
         verdict + "&Usable=" + usable + "&Claimed=" + claimed + "&Ver=1.5.6.6";
}

TEST(QueryTest, CapacityReportIsReadByItsKeys) {
  // Here the report goes through WireQuery, with the encoding the client applies.
  const auto parsed = ParseServiceQuery(WireQuery("http://x.localhost/en/?" + CapacityReport()));
  ASSERT_TRUE(parsed.value) << parsed.error;
  const ServiceQuery& q = *parsed.value;
  EXPECT_EQ(q.kind, QueryKind::kCapacityReport);
  EXPECT_EQ(KindName(q.kind), "capacity_report");
  EXPECT_EQ(q.vid, "13FE");
  EXPECT_EQ(q.pid, "3600");
  // The DriverVersion key fills the revision field.
  EXPECT_EQ(q.revision, "8.07");
  EXPECT_EQ(q.serial, "AB&CD");
  EXPECT_EQ(q.vendor, "Generic Mass");
  EXPECT_EQ(q.productModel, "Flash_Disk");
  EXPECT_EQ(q.controllerVendor, "Phison");
  EXPECT_EQ(q.controllerModel, "PS2251-07");
  EXPECT_EQ(q.capacityVerdict, "wrap-around");
  EXPECT_EQ(q.usableBytes, "8053063680");
  EXPECT_EQ(q.claimedBytes, "68719476736");
  EXPECT_EQ(q.programVersion, "1.5.6.6");
  // The report has no MaxPower key, so that field stays empty.
  EXPECT_TRUE(q.maxPower.empty());
}

TEST(QueryTest, CapacityReportTakesOnlyKnownVerdictsAndByteCounts) {
  // The largest 64-bit unsigned value, with twenty digits.
  const std::string twenty = "18446744073709551615";
  struct Case {
    std::string name, query;
    bool read;
  };
  // Verdicts must come from a fixed lower-case set; byte counts must be plain decimal digits, at
  // most 20 of them, and usable may not exceed claimed when the two are compared as numbers, so
  // "11" against "10" is refused while a 20-digit "…09" against "10" is accepted.
  const std::vector<Case> cases = {
      {"genuine", CapacityReport("genuine"), true},
      {"limbo", CapacityReport("limbo"), true},
      {"chain", CapacityReport("chain"), true},
      {"damaged", CapacityReport("damaged"), true},
      {"all usable, 20 digits", CapacityReport("genuine", twenty, twenty), true},
      {"leading zeros", CapacityReport("genuine", "00000000000000000009", "10"), true},
      {"unknown verdict", CapacityReport("fake"), false},
      {"verdict in capitals", CapacityReport("Genuine"), false},
      {"no verdict", CapacityReport(""), false},
      {"no usable", CapacityReport("genuine", ""), false},
      {"sign", CapacityReport("genuine", "+5"), false},
      {"not digits", CapacityReport("genuine", "8e9"), false},
      {"21 digits", CapacityReport("genuine", "1", "1" + twenty), false},
      {"usable above claimed", CapacityReport("genuine", "20", "3"), false},
      {"usable above claimed, same length", CapacityReport("genuine", "11", "10"), false},
      {"mark not 1", "CVR=2" + CapacityReport().substr(5), false},
      {"keys out of order",
       "CVR=1&PID=3600&VID=13FE&DriverVersion=8.07&SN=1&Vendor=G&ProductModel=F&CEC=&CEM="
       "&Verdict=genuine&Usable=1&Claimed=1&Ver=1",
       false},
      {"no version", CapacityReport().substr(0, CapacityReport().find("&Ver=")), false},
  };
  for (const Case& c : cases) {
    // Parsed raw, without WireQuery.
    const auto parsed = ParseServiceQuery(c.query);
    EXPECT_EQ(parsed.value.has_value(), c.read) << c.name << ": " << parsed.error;
    if (!c.read) {
      EXPECT_FALSE(parsed.error.empty()) << c.name;
    }
  }
}

TEST(QueryTest, PercentDecodingKeepsAPercentThatEncodesNothing) {
  // A trailing "%2" lacks its second digit and is kept as it is.
  EXPECT_EQ(DecodeTarget("a%20b%2"), "a b%2");
  // "%zz" is not hex and is kept; "+" stays a plus and does not become a blank.
  EXPECT_EQ(DecodeTarget("%zz%41+"), "%zzA+");
  // Lower-case hex digits decode just as upper-case ones do.
  EXPECT_EQ(DecodeTarget("%C9%c8"), "\xC9\xC8");
}

}  // namespace
}  // namespace zentrova::service
