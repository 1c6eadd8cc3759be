/*
 * Tests the service requests built from a scanned drive row: identity, flash, SSD and capacity
 * queries and the version check. For each, it checks the address built, the target that reaches a
 * local test server, and the debug lines written to the log file. The fixture reads a site setting
 * from the server's origin and applies it to NetState. A ServiceLink ties that state, the core
 * state and the curl web layer together, and every send goes through it. The server answers
 * version checks with a notice and anything else with a fixed chip answer, and it records each
 * target. Logged puts expected lines into the log file's byte form.
 */
#include "net/service_requests.h"

#include <gtest/gtest.h>

#include "net/query_texts.h"
#include "net/site_address.h"
#include "platform/web/curl_web.h"
#include "support/http_test_server.h"
#include "support/memory_files.h"

namespace zentrova::net {
namespace {

using testing::HttpTestServer;

// The log file's form of one debug line: LF stored as CR LF, then a line
// break.
std::string Logged(const std::string& line) {
  std::string bytes;
  for (char c : line) {
    // Each LF gains a CR before it, so a CR LF already in the line becomes CR CR LF, as the failed
    // version check below expects.
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(c);
  }
  return bytes + "\r\n";
}

// A SystemInfo whose local time is always unknown; CheckVersion gets it so the tests do not depend
// on the clock.
class NoClock : public platform::SystemInfo {
 public:
  std::optional<std::tm> LocalTime() override { return std::nullopt; }
};

// The row of a Kingston DataTraveler 3.0 as the scan leaves it.
core::Row KingstonRow() {
  // Fields not set here, such as the controller vendor, stay value-initialised, and the tests add
  // them one at a time.
  core::Row row{};
  row[core::DriveLetter] = "E";
  row[core::VidText] = "0951";
  row[core::PidText] = "1643";
  row[core::RevisionString] = "PMAP";
  row[core::SerialNumber] = "001CC0EC3490";
  row[core::VendorString] = "Kingston";
  row[core::ProductString] = "DataTraveler 3.0";
  row[core::MaxPower] = "200";
  return row;
}

class ServiceRequestsTest : public ::testing::Test {
 protected:
  // Log file and debug switch are set before any request so debug lines land in the in-memory
  // files, and the site is read from this server's origin so every query reaches it.
  void SetUp() override {
    state.core.logFile = core::LogFile(files);
    state.core.switches.debug = true;
    const SiteSettingResult site = ReadSiteSetting(server.Origin() + "/");
    ASSERT_TRUE(site.setting) << site.error;
    ApplySiteSetting(state.net, *site.setting);
  }

  // "/en/?..." as the report host's address.
  std::string ReportHostAddress(const std::string& target) const {
    // The report host is the site's host with 'www' rewritten to 'zentrova', on the same port as
    // the test server.
    return "http://zentrova.test.localhost:" + std::to_string(server.port()) + target;
  }
  // The log is read back from the in-memory file, not from disk.
  std::string Log() const { return files.Content("Zentrova.dat"); }

  testing::MemoryFiles files;
  struct State {
    core::CoreState core;
    NetState net;
  } state;
  HttpTestServer server{[](const httplib::Request& request, httplib::Response& response) {
    // Version checks carry the CKV parameter; every other request gets the chip answer, whose '#'
    // separators come back unchanged.
    if (request.has_param("CKV")) {
      response.set_content("Zentrova 1.6 is out#update now", "text/plain");
    } else {
      response.set_content("Phison#PS2251-07#Tools", "text/plain");
    }
  }};
  platform::CurlWeb web;
  // The link is built from state and web, so it must stay declared after them; members are
  // constructed in declaration order.
  ServiceLink link{state.net, state.core, web};
  NoClock clock;
};

TEST_F(ServiceRequestsTest, IdentityQueryReachesTheReportHost) {
  const std::string address = IdentityQueryAddress(KingstonRow(), state.net.siteAddress);
  const std::string target =
      "/en/?VID=0951&PID=1643&DriverVersion=PMAP&SN=001CC0EC3490&Vendor=Kingston"
      "&ProductModel=DataTraveler_3.0&MaxPower=200&CEC=&Ver=1.5.6.6";
  EXPECT_EQ(address, ReportHostAddress(target));

  EXPECT_EQ(SendServiceRequest(link, ServiceRequest::kIdentity, address),
            "Phison#PS2251-07#Tools ");
  // The server records only the path and query, and one identity send makes exactly one request.
  EXPECT_EQ(server.Targets(), std::vector<std::string>{target});
  // The debug line holds the whole address and the answer with its trailing blank, then its own CR
  // LF, before Logged converts the line.
  EXPECT_EQ(Log(), Logged("ChipModel is empty,get network info:" + address +
                          " ,return:Phison#PS2251-07#Tools \r\n"));
}

TEST_F(ServiceRequestsTest, ValuesGoInUnescapedAndTheWholeTextIsRewritten) {
  core::Row row = KingstonRow();
  // Trimmed, and 'www' is rewritten to 'zentrova' inside the query values too, not only in the
  // host.
  row[core::VendorString] = "  www Mass Store ";
  // The full query shows this serial as SN=AB&CD, while the short query keeps SN=AB++CD.
  row[core::SerialNumber] = "AB++CD";
  // Trimmed, then each inner blank becomes '_', so two blanks give Flash__Disk.
  row[core::ProductString] = " Flash  Disk ";
  // An empty maximum power is sent as 0.
  row[core::MaxPower] = "";
  row[core::ControllerVendor] = "SMI";
  const std::string address = IdentityQueryAddress(row, state.net.siteAddress);
  EXPECT_EQ(address, ReportHostAddress(
                         "/en/?VID=0951&PID=1643&DriverVersion=PMAP&SN=AB&CD"
                         "&Vendor=zentrova Mass Store&ProductModel=Flash__Disk&MaxPower=0&CEC=SMI"
                         "&Ver=1.5.6.6"));
  // The short form uses abbreviated keys and leaves out the vendor and the controller vendor.
  EXPECT_EQ(ShortIdentityQuery(row),
            "V=0951&P=1643&DV=PMAP&SN=AB++CD&PM=Flash__Disk&MP=0&VR=1.5.6.6");

  SendServiceRequest(link, ServiceRequest::kIdentity, address);
  // The blanks kept in the built address appear as %20 in the target the server receives.
  EXPECT_EQ(server.Targets(),
            std::vector<std::string>{
                "/en/?VID=0951&PID=1643&DriverVersion=PMAP&SN=AB&CD&Vendor=zentrova%20Mass%20Store"
                "&ProductModel=Flash__Disk&MaxPower=0&CEC=SMI&Ver=1.5.6.6"});
}

TEST_F(ServiceRequestsTest, SolidStateDiskModelIsTheFriendlyName) {
  core::Row row = KingstonRow();
  // With a power-cycle count set, the model comes from the friendly name, trimmed and with its
  // blank turned into '_'.
  row[core::PowerCycles] = "12 times";
  row[core::FriendlyName] = " INTEL SSDSA2CW120G3 ";
  EXPECT_NE(IdentityQueryAddress(row, state.net.siteAddress)
                .find("&ProductModel=INTEL_SSDSA2CW120G3&MaxPower="),
            std::string::npos);
}

TEST_F(ServiceRequestsTest, FlashQueriesCarryTheFlashFieldsAndTheirDebugLines) {
  core::Row row = KingstonRow();
  row[core::ControllerVendor] = "AlcorMP";
  row[core::ControllerModel] = "AU6989";
  row[core::FlashId] = "98DE9532";
  row[core::FlashCount1] = "1";
  row[core::FlashCount2] = "2";
  row[core::PartitionOffset] = "1048576";
  row[core::CapacityMb] = "7632";
  const std::string identity = IdentityQueryAddress(row, state.net.siteAddress);
  // The flash fields are appended to the identity address in a fixed order: FC, CEM, CNS, CES,
  // Align and capacity.
  const std::string flash = FlashQueryAddress(identity, row);
  EXPECT_EQ(flash, identity + "&FC=98DE9532&CEM=AU6989&CNS=1&CES=2&Align=1&capacity=7632");
  // With the offset 1048576, Align is 1; with an empty offset, it is 0.
  row[core::PartitionOffset] = "";
  EXPECT_EQ(FlashQueryAddress(identity, row),
            identity + "&FC=98DE9532&CEM=AU6989&CNS=1&CES=2&Align=0&capacity=7632");

  // The marking only appends &ZDFX=1.
  const std::string marked = WithZdfxMark(flash);
  EXPECT_EQ(marked, flash + "&ZDFX=1");

  struct Sent {
    ServiceRequest request;
    std::string address;
    std::string prefix;
  };
  // Each request kind has its own log prefix. Cases A and B send the unmarked address, and the
  // five vendor kinds send the marked one.
  const std::vector<Sent> sent = {
      {ServiceRequest::kFlashCaseB, flash,
       "ChipModel is empty,but chip has been set,get network info:"},
      {ServiceRequest::kFlashCaseA, flash, "Chip and ChipModel has been set,get FC info:"},
      {ServiceRequest::kFlashAlcorMp, marked, "AlcorMP FC has been set,get FC info:"},
      {ServiceRequest::kFlashMicov, marked, "Micov FC has been set,get FC info:"},
      {ServiceRequest::kFlashSkymedi, marked, "Skymedi FC has been set,get FC info:"},
      {ServiceRequest::kFlashICreate, marked, "iCreate FC has been set,get FC info:"},
      {ServiceRequest::kFlashSss, marked, "SSS FC has been set,get FC info:"},
  };
  std::string expectedLog;
  std::vector<std::string> expectedTargets;
  for (const Sent& s : sent) {
    SendServiceRequest(link, s.request, s.address);
    // The server gives every send the same answer, so the log lines differ only in prefix and
    // address.
    expectedLog += Logged(s.prefix + s.address + " ,return:Phison#PS2251-07#Tools \r\n");
    // Strips the scheme, host and port, leaving the target the server records.
    expectedTargets.push_back(s.address.substr(ReportHostAddress("").size()));
  }
  EXPECT_EQ(server.Targets(), expectedTargets);
  EXPECT_EQ(Log(), expectedLog);
}

TEST_F(ServiceRequestsTest, SsdQueryAndReportOncePerProcess) {
  core::Row row{};
  row[core::SsdFirmware] = "4PC10362";
  row[core::SerialNumber] = "CVPR1234";
  row[core::FriendlyName] = "INTEL SSDSA2CW120G3";
  row[core::ControllerVendor] = "SandForce";
  row[core::ControllerModel] = "SF-2281";
  // The template has fixed VID=SSSS and PID=DDDD, no site address, and keeps the blank in the
  // friendly name, unlike the identity query.
  const std::string ssdTemplate = SsdQueryTemplate(row);
  EXPECT_EQ(ssdTemplate,
            "?VID=SSSS&PID=DDDD&FW=4PC10362&SN=CVPR1234&ProductModel=INTEL SSDSA2CW120G3"
            "&Ver=1.5.6.6");

  // Rewrites 'www' to the report host in siteAddress first, so the query equals the report host's
  // /en/ followed by the template.
  RewriteSiteAddress(state.net);
  const std::string query = SsdQueryAddress(state.net.siteAddress, ssdTemplate);
  const std::string report = SsdReportAddress(query, row);
  EXPECT_EQ(query, ReportHostAddress("/en/" + ssdTemplate));
  // The report adds the controller vendor and model as SCEC and SCEM.
  EXPECT_EQ(report, query + "&SCEC=SandForce&SCEM=SF-2281");

  SendServiceRequest(link, ServiceRequest::kSsdQuery, query);
  SendSsdReportOnce(link, row, report);
  // The second call sends nothing because ssdReportSent is already set, so only two targets are
  // recorded.
  SendSsdReportOnce(link, row, report);
  EXPECT_TRUE(state.net.ssdReportSent);
  EXPECT_EQ(server.Targets(),
            (std::vector<std::string>{
                "/en/?VID=SSSS&PID=DDDD&FW=4PC10362&SN=CVPR1234"
                "&ProductModel=INTEL%20SSDSA2CW120G3&Ver=1.5.6.6",
                "/en/?VID=SSSS&PID=DDDD&FW=4PC10362&SN=CVPR1234"
                "&ProductModel=INTEL%20SSDSA2CW120G3&Ver=1.5.6.6&SCEC=SandForce&SCEM=SF-2281"}));
  // SSD lines put the answer on its own line after ',return:', with no blank before the comma,
  // unlike the identity line.
  EXPECT_EQ(
      Log(),
      Logged("GET SSD info from network:" + query + ",return:\r\nPhison#PS2251-07#Tools \r\n") +
          Logged("Report SSD info:" + report + ",return:\r\nPhison#PS2251-07#Tools \r\n"));
}

TEST_F(ServiceRequestsTest, SsdReportNeedsAControllerVendorAndCountsAFailureAsSent) {
  core::Row row{};
  // With no controller vendor the report is skipped and the flag stays clear, so a later call may
  // still send it.
  SendSsdReportOnce(link, row, ReportHostAddress("/en/?x"));
  EXPECT_FALSE(state.net.ssdReportSent);

  row[core::ControllerVendor] = "Marvell";
  // With the network off the send fails, yet the flag is set, so the report is not tried again.
  state.net.networkEnabled = false;
  SendSsdReportOnce(link, row, ReportHostAddress("/en/?x"));
  EXPECT_TRUE(state.net.ssdReportSent);
  EXPECT_TRUE(server.Targets().empty());
}

TEST_F(ServiceRequestsTest, CapacityReportCarriesTheVerdictAndNeedsTheNetwork) {
  core::Row row = KingstonRow();
  row[core::ControllerVendor] = "Phison";
  row[core::ControllerModel] = "PS2251-07";
  // These values appear in the query as Verdict, Usable and Claimed.
  const CapacityFacts facts{"wrap-around", 12884901888, 64000000000};
  EXPECT_TRUE(SendCapacityReport(link, row, facts));
  // The query starts with CVR=1, leaves out MaxPower, adds the controller fields and ends with
  // Ver.
  const std::string target =
      "/en/?CVR=1&VID=0951&PID=1643&DriverVersion=PMAP&SN=001CC0EC3490&Vendor=Kingston"
      "&ProductModel=DataTraveler_3.0&CEC=Phison&CEM=PS2251-07&Verdict=wrap-around"
      "&Usable=12884901888&Claimed=64000000000&Ver=1.5.6.6";
  EXPECT_EQ(server.Targets(), std::vector<std::string>{target});
  EXPECT_EQ(Log(), Logged("Report capacity verification:" + ReportHostAddress(target) +
                          ",return:\r\nPhison#PS2251-07#Tools \r\n"));

  state.net.networkEnabled = false;
  EXPECT_FALSE(SendCapacityReport(link, row, facts));
  // Still one target: the report with the network off sent nothing and returned false.
  EXPECT_EQ(server.Targets().size(), 1u);
}

TEST_F(ServiceRequestsTest, VersionCheckRewritesTheSiteAndKeepsTheNotice) {
  // The check rewrites siteAddress to the report host and stores the answer as the notice, with
  // '#' turned into CR LF. It also adds a line to the status log.
  CheckVersion(link, clock);
  EXPECT_EQ(state.net.siteAddress, ReportHostAddress("/en/"));
  EXPECT_EQ(state.net.versionNotice, "Zentrova 1.6 is out\r\nupdate now ");
  EXPECT_EQ(state.core.statusLog.text(), "Check the latest version;\r\n\r\n");
  const std::string address = ReportHostAddress("/en/?CKV=1&Ver=1.5.6.6");
  EXPECT_EQ(Log(),
            Logged("Check version:" + address + " ,return:Zentrova 1.6 is out#update now \r\n"));

  CheckVersion(link, clock);  // a notice is kept: no second request
  EXPECT_EQ(server.Targets(), std::vector<std::string>{"/en/?CKV=1&Ver=1.5.6.6"});
}

TEST_F(ServiceRequestsTest, VersionCheckWithoutAnAnswerAsksAgainNextTime) {
  // The answer 'no news' leaves versionNotice empty, so each of the two checks below sends a
  // request.
  HttpTestServer plain([](const httplib::Request&, httplib::Response& response) {
    response.set_content("no news", "text/plain");
  });
  ApplySiteSetting(state.net, *ReadSiteSetting(plain.Origin()).setting);
  CheckVersion(link, clock);
  CheckVersion(link, clock);
  EXPECT_EQ(state.net.versionNotice, "");
  EXPECT_EQ(plain.Targets().size(), 2u);

  // Nothing listens on this port, so the first check fails and turns the network off; the second
  // sends nothing, and the notice stays empty.
  state.net.siteAddress =
      "http://www.test.localhost:" + std::to_string(testing::UnusedLoopbackPort()) + "/en/";
  CheckVersion(link, clock);
  EXPECT_FALSE(state.net.networkEnabled);
  CheckVersion(link, clock);
  EXPECT_EQ(state.net.versionNotice, "");
  // The last debug line ends with the error text, then its CR LF stored as CR CR LF, then the line
  // break.
  EXPECT_TRUE(Log().ends_with("return:Network error, the request for chipmodel failed!\r\r\n\r\n"));
}

TEST_F(ServiceRequestsTest, NoDebugLineWithoutTheDebugSwitch) {
  state.core.switches.debug = false;
  SendServiceRequest(link, ServiceRequest::kIdentity, ReportHostAddress("/en/?VID="));
  // Without the debug switch, the log file is not even created.
  EXPECT_FALSE(files.Exists("Zentrova.dat"));
}

TEST(ReportPage, UsesTheReportHostAndTheShortIdentityQuery) {
  NetState net;
  ApplySiteSetting(net, *ReadSiteSetting("http://www.wwwsite.localhost:8080/en/").setting);
  net.shortIdentityQuery = ShortIdentityQuery(KingstonRow());
  const std::string expected =
      "http://zentrova.zentrovasite.localhost:8080/ByReport.php?V=0951&P=1643&DV=PMAP"
      "&SN=001CC0EC3490&PM=DataTraveler_3.0&MP=200&VR=1.5.6.6";
  EXPECT_EQ(ReportPageAddress(net), expected);
  RewriteSiteAddress(net);
  EXPECT_EQ(net.siteAddress, "http://zentrova.zentrovasite.localhost:8080/en/");
  // Same result before and after RewriteSiteAddress, so the report page does not depend on the
  // rewrite.
  EXPECT_EQ(ReportPageAddress(net), expected);
}

struct SiteCase {
  std::string text;
  std::string siteAddress;  // empty: refused
};

TEST(SiteSetting, AcceptsAnHttpAddressOfAWwwHostOnly) {
  const std::vector<SiteCase> cases = {
      {"http://www.test.localhost:8080/", "http://www.test.localhost:8080/en/"},
      {"http://www.test.localhost:8080", "http://www.test.localhost:8080/en/"},
      {"http://www.example.com/en/", "http://www.example.com/en/"},
      {"http://www.example.com/en", "http://www.example.com/en/"},
      {"http://example.com/", ""},
      {"http://wwwexample.com/", ""},
      {"http://www./", ""},
      {"https://www.example.com/", ""},
      {"www.example.com", ""},
      {"http://www.example.com/other/", ""},
      {"http://www.example.com/?a=1", ""},
      {"http://www.example.com/en/#x", ""},
      {"http://user@www.example.com/", ""},
      {"http://www.exa mple.com/", ""},
      {"http://www.example.com:0/", ""},
      {"http://www.example.com:65536/", ""},
      {"http://www.example.com:/", ""},
  };
  for (const SiteCase& c : cases) {
    const SiteSettingResult result = ReadSiteSetting(c.text);
    if (c.siteAddress.empty()) {
      EXPECT_FALSE(result.setting) << c.text;
      // Every refusal comes with an error message.
      EXPECT_FALSE(result.error.empty()) << c.text;
    } else {
      ASSERT_TRUE(result.setting) << c.text << ": " << result.error;
      EXPECT_EQ(result.setting->siteAddress, c.siteAddress);
    }
  }
}

}  // namespace
}  // namespace zentrova::net
