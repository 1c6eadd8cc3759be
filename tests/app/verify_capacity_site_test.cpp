// `zentrova --verify-capacity --site`: the verdict of a USB stick goes to
// the shared web service with the stick's USB identity and controller;
// --offline sends nothing.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/run.h"
#include "app/verify_capacity.h"
#include "platform/disk_files.h"
#include "support/http_test_server.h"
#include "support/scratch_dir.h"

namespace zentrova::app {
namespace {

using nlohmann::json;

// The exit code and both captured output streams of one run.
struct Result {
  int code;
  std::string out;
  std::string err;
};

// A stick that wraps at 6291456 bytes exits with kExitNotGenuine. With --site, the verdict goes
// out as a single request whose target carries the stick's USB identity, controller, verdict, and
// usable and claimed bytes. The --offline run must leave the request count at one and print no web
// service section.
TEST(VerifyCapacitySite, TheVerdictIsToldWithTheSticksUsbIdentity) {
  testing::ScratchDir scratch;
  const std::string dataDir = scratch.File("data");
  // The stub returns the same plain text for every request, so the test checks only what was sent.
  testing::HttpTestServer service{[](const httplib::Request&, httplib::Response& response) {
    response.set_content("#Capacity check  : recorded", "text/plain");
  }};
  const std::string machine =
      std::string(ZENTROVA_SOURCE_DIR) + "/tests/capacity/machines/usb-fake.json";
  // Each run gets fresh DiskFiles over the scratch directory but shares the data directory and the
  // server. Targets() therefore accumulates across both runs.
  const auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args{"--machine", machine,  "--verify-capacity",
                                  "E:",        "--yes",  "--data-dir",
                                  dataDir,     "--site", service.Origin() + "/"};
    args.insert(args.end(), extra.begin(), extra.end());
    platform::DiskFiles files(scratch.path());
    std::ostringstream out, err;
    return Result{RunZentrova(args, out, err, files, false, nullptr), out.str(), err.str()};
  };

  const Result told = run({"--json"});
  ASSERT_EQ(told.code, kExitNotGenuine) << told.err;
  EXPECT_EQ(json::parse(told.out)["capacityVerification"]["sentToService"], true);
  ASSERT_EQ(service.Targets().size(), 1u);
  EXPECT_EQ(service.Targets()[0],
            "/en/?CVR=1&VID=13FE&PID=3600&DriverVersion=8.07&SN=0701275CC1A3A618&Vendor=Generic"
            "&ProductModel=Flash_Disk&CEC=Phison&CEM=PS2251-03&Verdict=wrap-around"
            "&Usable=6291456&Claimed=16777216&Ver=1.5.6.6");

  const Result offline = run({"--offline"});
  EXPECT_EQ(offline.code, kExitNotGenuine) << offline.err;
  EXPECT_EQ(offline.out.find("Web service"), std::string::npos) << offline.out;
  EXPECT_EQ(service.Targets().size(), 1u);
}

}  // namespace
}  // namespace zentrova::app
