// The USB flash disk report through a simulated machine and a loopback
// web service: the exact lines, the service's answers placed into the
// controller block, the vendor fallbacks, the offline lines, the SMI rule.

#include <gtest/gtest.h>

#include <cctype>

#include "core/text.h"
#include "dialog_harness.h"
#include "ui/report_preparation.h"

namespace zentrova::ui {
namespace {

using core::FormatLabel;

// The identity answer is split at each '#' into report lines, and a space ends the last one; it
// replaces the controller block. The version answer "no news" leaves no trace in the pane.
TEST(UsbReportTest, ServiceAnswerStandsForAnUnknownController) {
  DialogHarness h(TwoPartitionFlashMachine());
  h.Serve({.identity = "Controller      : UT165#Controller model: UT165-A1", .version = "no news"});
  h.Start();
  EXPECT_EQ(h.Pane(),
            "Logical drive   : E:\\            Capacity:  7.5G\r\n"
            "Device ID       : VID = 0951     PID = 1643\r\n"
            "Device SN       : 001CC0EC3490\r\n"
            "Device version  : PMAP\r\n\r\n"
            "Device vendor   : Kingston\r\n"
            "Device model    : DataTraveler 3.0\r\n"
            "Protocol        : USB2.0\r\n"
            "Max power       : 200mA\r\n\r\n"
            "Partition type  :                Device active   : \r\n"
            "Aligned state   : Misaligned\r\n"
            "\r\n"
            "Controller      : UT165\r\nController model: UT165-A1 \r\n"
            "OS Version      : Windows 7 Professional Service Pack 1");
  // The query carries the row's own fields. The model's space becomes '_' ("DataTraveler 3.0"
  // gives "DataTraveler_3.0"), the power goes without its "mA", and CEC stays empty.
  const std::vector<std::string> identity = h.Sent(RequestKind::kIdentity);
  ASSERT_EQ(identity.size(), 1u);
  EXPECT_EQ(identity[0],
            "/en/?VID=0951&PID=1643&DriverVersion=PMAP&SN=001CC0EC3490&Vendor=Kingston"
            "&ProductModel=DataTraveler_3.0&MaxPower=200&CEC=&Ver=1.5.6.6");
  // One online Start sends exactly one identity request and one version request.
  EXPECT_EQ(h.Sent(RequestKind::kVersion).size(), 1u);
}

TEST(UsbReportTest, FlashLineGoesBeforeToolsWhenTheServiceKnowsTheController) {
  DialogHarness h(TwoPartitionFlashMachine());
  h.Serve({.identity = "Controller: Phison PS2251#Tools: http://t/", .flash = "Toshiba#@Type:MLC"});
  h.Start();
  // These rows are edited after Start, so only the next Select reads them; both letters are given
  // the same flash ID.
  h.Row('E')[core::ControllerVendor] = "Phison";
  h.Row('E')[core::FlashId] = "98DE9532";
  h.Row('F')[core::FlashId] = "98DE9532";
  h.Select('E');
  // From the flash answer "Toshiba#@Type:MLC" the "#@" becomes one line break, and a trailing
  // space closes the line after the label.
  const std::string line = FormatLabel("Flash Vendor") + "Toshiba\r\nType:MLC ";
  EXPECT_EQ(h.Row('E')[core::FlashVendorLine], line);
  // The flash line goes between the identity answer's first part and its "Tools" part, with a
  // blank line before Tools.
  EXPECT_NE(h.Pane().find("Controller: Phison PS2251" + line + "\r\n\r\nTools: http://t/ "),
            std::string::npos)
      << h.Pane();
  ASSERT_EQ(h.Sent(RequestKind::kFlash).size(), 1u);
  // The flash query puts the flash ID in FC; the fields after it are empty here and Align is 0.
  EXPECT_NE(h.Sent(RequestKind::kFlash)[0].find("&FC=98DE9532&CEM=&CNS=&CES=&Align=0"),
            std::string::npos);

  // The other letter of the same flash takes the kept line: no second query.
  h.Row('F')[core::ControllerVendor] = "Phison";
  // F's flash ID equals E's, so the line kept from E is shown again and the flash request count
  // stays at one.
  h.Select('F');
  EXPECT_EQ(h.Sent(RequestKind::kFlash).size(), 1u);
  EXPECT_NE(h.Pane().find(line + "\r\n\r\nTools"), std::string::npos);
}

// An identity answer that names no known controller makes the model line come from a fallback
// keyed by the controller vendor. The first three cases each carry one Kingston sign (VID 0951,
// vendor "kingston", product "datatraveler G2") and get the warning; the last carries none.
TEST(UsbReportTest, FakeKingstonWarningInTheFallbacks) {
  struct Case {
    const char* vendor;  // field 9
    const char* vid;
    const char* vendorText;
    const char* productText;
    bool warned;
  };
  const Case cases[] = {
      {"AlcorMP", "0951", "Generic", "Flash Disk", true},
      {"Micov", "1234", "kingston", "Flash Disk", true},
      {"AlcorMP", "1234", "Generic", "datatraveler G2", true},
      {"Micov", "1234", "Generic", "Flash Disk", false},
  };
  for (const Case& c : cases) {
    DialogHarness h(TwoPartitionFlashMachine());
    h.Serve({.identity = "unknown controller"});
    h.Start();
    core::Row& row = h.Row('E');
    row[core::ControllerVendor] = c.vendor;
    row[core::VidText] = c.vid;
    row[core::VendorString] = c.vendorText;
    row[core::ProductString] = c.productText;
    h.Select('E');
    // AlcorMP and Micov each map to their own fixed model text, the warning joined straight after
    // it.
    const std::string model =
        std::string(c.vendor) == "AlcorMP" ? "AU698x/FCxx08/SCx08 Help?" : "MW8209/MW8219/MXT8208";
    const std::string warning = c.warned ? "(Suspected fake Kingston products!)" : "";
    const std::string pane = h.Pane();
    EXPECT_NE(pane.find(FormatLabel("Controller") + c.vendor + "\r\n" +
                        FormatLabel("Controller model") + model + warning + "\r\n"),
              std::string::npos)
        << pane;
    // The report shows upper-cased copies; the table keeps its case.
    std::string upper = c.vendorText;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_NE(pane.find(FormatLabel("Device vendor") + upper + "\r\n"), std::string::npos) << pane;
    EXPECT_EQ(row[core::VendorString], c.vendorText);
    EXPECT_EQ(pane.find("unknown controller"), std::string::npos) << "the fallback replaces it";
  }
}

// GoOffline comes before Start, so the served answer is never requested. The flash vendor and type
// still come from the flash ID alone, followed by the ID and a hint to go online.
TEST(UsbReportTest, OfflineFlashLinesAndNoTraffic) {
  DialogHarness h(TwoPartitionFlashMachine());
  h.Serve({.identity = "x#y"});
  h.GoOffline();
  h.Start();
  core::Row& row = h.Row('E');
  row[core::ControllerVendor] = "Phison";
  row[core::ControllerModel] = "PS2251-03";
  row[core::FlashId] = "98DE9532";
  h.Select('E');
  EXPECT_NE(h.Pane().find(FormatLabel("Controller model") + "PS2251-03\r\n" +
                          FormatLabel("Flash Vendor") +
                          "Toshiba       Type:MLC  \r\nFlash ID        : 98DE9532      "
                          "(Open Network for more information)\r\n"),
            std::string::npos)
      << h.Pane();
  // Offline, the Tools line is built from the maker site and the controller vendor's folder.
  EXPECT_NE(h.Pane().find(FormatLabel("Tools") + h.state.net.makerSite + "/tools/mass/Phison/"),
            std::string::npos);

  // The AlcorMP fallback shows it too, with its own blank line after it.
  row[core::ControllerModel].clear();
  // With the model cleared, the AlcorMP fallback applies instead of the Phison model line.
  row[core::ControllerVendor] = "AlcorMP";
  h.Select('E');
  EXPECT_NE(h.Pane().find("(Open Network for more information)\r\n\r\n" + FormatLabel("Tools")),
            std::string::npos)
      << h.Pane();
  // Neither identity nor version requests were sent during the whole offline run.
  EXPECT_TRUE(h.Sent(RequestKind::kIdentity).empty());
  EXPECT_TRUE(h.Sent(RequestKind::kVersion).empty());
}

// For an SMI controller, only the first case, model SM3257AA with firmware starting "ISP ", shows
// the model and a padded firmware line. In the other cases the model line reads "miss" and no
// firmware line appears; a firmware date adds its own FW Date line.
TEST(UsbReportTest, SmiModelRule) {
  struct Case {
    const char* model;
    const char* firmware;
    const char* date;
    const char* modelLine;
    // "FW Date" marks the case checked by the date line instead.
    const char* firmwareLine;  // empty: no firmware line
  };
  const Case cases[] = {
      {"SM3257AA", "ISP 1234", "", "SM3257AA", "ISP 1234      \r\n"},
      {"SM3257AA", "1234", "", "miss", ""},
      {"SM2246", "ISP 1", "", "miss", ""},
      {"SM3257AA", "1234", "2012", "miss", "FW Date"},
  };
  for (const Case& c : cases) {
    DialogHarness h(TwoPartitionFlashMachine());
    h.GoOffline();
    h.Start();
    core::Row& row = h.Row('E');
    row[core::ControllerVendor] = "SMI";
    row[core::ControllerModel] = c.model;
    row[core::ControllerFirmware] = c.firmware;
    row[core::FirmwareDate] = c.date;
    h.Select('E');
    const std::string pane = h.Pane();
    EXPECT_NE(pane.find(FormatLabel("Controller model") + c.modelLine + "\r\n"), std::string::npos)
        << c.model << " " << c.firmware;
    const std::size_t firmware = pane.find("Firmware        : ");
    const std::string expected = c.firmwareLine;
    if (expected.empty()) {
      EXPECT_EQ(firmware, std::string::npos) << pane;
    } else if (expected == "FW Date") {
      EXPECT_NE(pane.find(FormatLabel("FW Date") + "2012\r\n"), std::string::npos) << pane;
    } else {
      EXPECT_NE(pane.find("Firmware        : " + expected), std::string::npos) << pane;
    }
  }
}

// A row with an empty VID text gives only the failure text, both in the pane and as the current
// report.
TEST(UsbReportTest, RowWithoutVidGivesTheFailureText) {
  DialogHarness h(TwoPartitionFlashMachine());
  h.GoOffline();
  h.Start();
  h.Row('E')[core::VidText].clear();
  h.Select('E');
  EXPECT_EQ(h.Pane(), "Get fail, please re-plug the flash disk!");
  EXPECT_EQ(h.state.ui.currentReport.Get(), "Get fail, please re-plug the flash disk!");
}

TEST(UsbReportTest, PreparationValues) {
  // "0200" and "0210" both give USB2.0, "0110" gives USB1.1, and "0100" has no text at all.
  EXPECT_EQ(UsbVersionText("0200"), "USB2.0");
  EXPECT_EQ(UsbVersionText("0210"), "USB2.0");
  EXPECT_EQ(UsbVersionText("0300"), "USB3.0");
  EXPECT_EQ(UsbVersionText("0110"), "USB1.1");
  EXPECT_EQ(UsbVersionText("0100"), std::nullopt);

  // Seventy characters break after the 65th, the remaining five following a blank label on a new
  // line. Wrapping the result again changes nothing, and 65 characters stay on one line.
  std::string features(70, 'x');
  WrapFeatures(features);
  EXPECT_EQ(features, std::string(65, 'x') + "\r\n" + FormatLabel("") + "xxxxx");
  std::string wrapped = features;
  WrapFeatures(wrapped);
  EXPECT_EQ(wrapped, features) << "wrapped once only";
  std::string shortText(65, 'x');
  WrapFeatures(shortText);
  EXPECT_EQ(shortText, std::string(65, 'x'));
}

// The unknown version "0100" leaves the Protocol line of the earlier report in place. An empty max
// power reads "not support", and 7632 MB shows as 7.5G (7632 / 1024 is about 7.45).
TEST(UsbReportTest, UnknownUsbVersionKeepsTheEarlierText) {
  DialogHarness h(TwoPartitionFlashMachine());
  h.GoOffline();
  h.Start();
  EXPECT_NE(h.Pane().find("Protocol        : USB2.0\r\n"), std::string::npos);
  h.Row('E')[core::UsbVersion] = "0100";
  h.Row('E')[core::MaxPower].clear();
  h.Row('E')[core::VolumeSizeMb] = "7632";
  h.Select('E');
  EXPECT_NE(h.Pane().find("Protocol        : USB2.0\r\n"), std::string::npos);
  EXPECT_NE(h.Pane().find("Max power       : not support\r\n"), std::string::npos);
  EXPECT_NE(h.Pane().find("Capacity:  7.5G\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zentrova::ui
