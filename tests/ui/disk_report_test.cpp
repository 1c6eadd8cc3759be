// The solid-state disk report of the demo machine (a SandForce SSD on I:)
// and its controller block rules, through a loopback web service.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/text.h"
#include "dialog_harness.h"
#include "ui/report_preparation.h"

namespace zentrova::ui {
namespace {

using core::FormatLabel;

// The demo SSD supports TRIM; the machine runs Windows 7.
const std::string kTrim = "Device is supported, system is enabled";

// An unopened file reads as an empty string.
std::string DemoMachine() {
  std::ifstream in(std::string(ZENTROVA_SOURCE_DIR) + "/examples/demo-machine.json");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DiskReportTest, ControllerFromTheDiskSendsNoQueryAndReportsOnce) {
  DialogHarness h(DemoMachine());
  h.Serve({.ssd = "never#asked"});
  h.Start();
  h.Select('I');
  h.Select('I');
  const std::string pane = h.Pane();
  EXPECT_NE(pane.find(FormatLabel("TRIM") + kTrim + "\r\n" + FormatLabel("Controller") +
                      "SandForce\r\n" + FormatLabel("Controller model") + "SF-2200\r\n\r\n" +
                      FormatLabel("Partition type")),
            std::string::npos)
      << pane;
  EXPECT_TRUE(h.Sent(RequestKind::kSsdQuery).empty());
  EXPECT_EQ(h.Sent(RequestKind::kSsdReport).size(), 1u);
  EXPECT_NE(pane.find(FormatLabel("More information") + h.state.net.makerSite + "/ssd/\r\n"),
            std::string::npos);
}

// Clearing the controller fields leaves the service as the only source of the block. In the pane,
// '#' in the answer becomes a line break, and the stored text keeps a trailing blank.
TEST(DiskReportTest, ServiceAnswerFillsTheBlockOfAnUnknownController) {
  DialogHarness h(DemoMachine());
  h.Serve({.ssd = "Controller: JMF612#Model: JM"});
  h.Start();
  h.Row('I')[core::ControllerVendor].clear();
  h.Row('I')[core::ControllerModel].clear();
  h.Select('I');
  EXPECT_EQ(h.Row('I')[core::SsdServiceText], "Controller: JMF612#Model: JM ");
  EXPECT_NE(
      h.Pane().find("TRIM            : " + kTrim + "\r\nController: JMF612\r\nModel: JM \r\n\r\n"),
      std::string::npos)
      << h.Pane();
  ASSERT_EQ(h.Sent(RequestKind::kSsdQuery).size(), 1u);
  EXPECT_NE(h.Sent(RequestKind::kSsdQuery)[0].find("/en/?VID=SSSS&PID=DDDD&FW=2.15&SN="),
            std::string::npos);
  // An empty controller vendor leaves nothing to report back.
  EXPECT_TRUE(h.Sent(RequestKind::kSsdReport).empty()) << "no controller vendor to report";
}

// Offline, the Marvell vendor with no model still gets the model line "88SS9174" from the local
// rules.
TEST(DiskReportTest, MarvellLinesWhenTheNetworkIsOff) {
  DialogHarness h(DemoMachine());
  h.GoOffline();
  h.Start();
  h.Row('I')[core::ControllerVendor] = "Marvell";
  h.Row('I')[core::ControllerModel].clear();
  h.Select('I');
  EXPECT_NE(h.Pane().find("TRIM            : " + kTrim + "\r\n\r\n" + FormatLabel("Controller") +
                          "Marvell\r\n" + FormatLabel("Controller model") + "88SS9174\r\n"),
            std::string::npos)
      << h.Pane();
}

// Firmware without a SATA generation leaves both the pane and the current report empty.
TEST(DiskReportTest, OnlyOneOfFirmwareAndSataGenerationGivesAnEmptyReport) {
  DialogHarness h(DemoMachine());
  h.GoOffline();
  h.Start();
  h.Row('I')[core::SataGeneration].clear();
  h.Select('I');
  EXPECT_EQ(h.Pane(), "");
  EXPECT_EQ(h.state.ui.currentReport.Get(), "");
}

TEST(DiskReportTest, TrimTextTable) {
  struct Case {
    const char* features;
    const char* windows;
    const char* text;
  };
  // TRIM in the features decides supported, and the Windows name decides enabled or disabled.
  // Windows 8 or an empty name gives no text.
  const Case cases[] = {
      {"S.M.A.R.T, TRIM", "Microsoft Windows XP Professional ",
       "Device is supported, system is disabled"},
      {"S.M.A.R.T, TRIM", "Windows 7 Professional Service Pack 1",
       "Device is supported, system is enabled"},
      {"S.M.A.R.T, NCQ", "Microsoft Windows XP Personal ",
       "Device is unsupported, system is disabled"},
      {"NCQ", "Windows 7 ", "Device is unsupported, system is enabled"},
      {"TRIM", "Windows 8 Professional ", ""},
      {"TRIM", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimText(c.features, c.windows), c.text) << c.windows;
}

}  // namespace
}  // namespace zentrova::ui
