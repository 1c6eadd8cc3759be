// Links of the pane and the commands: which keywords become links, what a
// click opens (and what is never handed to the opener), the clipboard
// copy, safe removal, the force refresh and the version notice.

#include <gtest/gtest.h>

#include "dialog_harness.h"
#include "ui/report_links.h"

namespace zentrova::ui {
namespace {

// Cuts each link range out of the pane, using the range's start and length.
std::vector<std::string> Texts(std::string_view pane, const std::vector<LinkRange>& links) {
  std::vector<std::string> texts;
  for (const LinkRange& r : links) texts.emplace_back(pane.substr(r.start, r.length));
  return texts;
}

// Only the first occurrence of each keyword is linked, and the links come in the keyword list's
// order, not the pane's. TRIM appears twice, and only the one at offset 6 is marked: it is the
// third link, of length 4, right after the six characters "Help? ".
TEST(LinksTest, FirstOccurrenceOfEachKeywordInKeywordOrder) {
  const std::string disk =
      "Help? TRIM NCQ TRIM S.M.A.R.T 48bit LBA \xC9\xC8\xC7\xF8\xB6\xD4\xC6\xEB";
  EXPECT_EQ(Texts(disk, MarkReportLinks(disk, disk)),
            (std::vector<std::string>{"\xC9\xC8\xC7\xF8\xB6\xD4\xC6\xEB", "S.M.A.R.T", "TRIM",
                                      "NCQ", "48bit LBA", "Help?"}));
  EXPECT_EQ(MarkReportLinks(disk, disk)[2], (LinkRange{6, 4}));
  // For this text, TRIM and NCQ are not linked, and only "update now" and "Help?" are.
  const std::string usb = "Max power : 1mA TRIM NCQ update now Help?";
  EXPECT_EQ(Texts(usb, MarkReportLinks(usb, usb)),
            (std::vector<std::string>{"update now", "Help?"}));
}

TEST(LinksTest, WhatALinkOpens) {
  const std::string site = "http://www.maker.test";
  struct Case {
    const char* text;
    const char* opened;  // empty: nothing
  };
  const Case cases[] = {
      {"Help?", "http://www.maker.test/technology/mass/AlcorMP_AU_FC_SC.html"},
      {"update now", "http://www.maker.test/zentrova_en.exe"},
      {"TRIM", "http://www.maker.test/t/trim/"},
      {"48bit LBA", "http://www.maker.test/t/48%E4%BD%8D%E5%AF%BB%E5%9D%80/"},
      {"\xB6\xD4\xC6\xEB\xC9\xC8\xC7\xF8", "http://www.maker.test/t/4k%E5%AF%B9%E9%BD%90/"},
      {"http://www.maker.test/ssd/", "http://www.maker.test/ssd/"},
      {"www.other.test/x", "http://www.other.test/x"},
      {"https://www.a.test/", "https://www.a.test/"},
      {"https://a.test/", ""},  // neither "http:" nor "www"
      {"http://a.test/a b\x01", "http://a.test/a%20b%01"},
      {"Tools", ""},
      // Texts from a service answer that would name a program or a file.
      {"C:\\Windows\\www\\cmd.exe", ""},
      {"file:///etc/passwd?http:", ""},
      {"javascript:alert(1)//www", ""},
      {"calc.exe http://x", ""},
  };
  for (const Case& c : cases) {
    const std::string address = LinkAddress(c.text, site);
    const std::optional<std::string> safe = SafeAddress(address);
    EXPECT_EQ(safe.value_or(""), c.opened) << c.text;
  }
  // A mailto address passes SafeAddress unchanged.
  EXPECT_EQ(SafeAddress("mailto:someone@example.test"), "mailto:someone@example.test");
}

// An address ends at whitespace. That is why the first one stops before the line break and the www
// one stops before " end".
TEST(LinksTest, AddressesThePaneDetects) {
  const std::string text = "Tools : http://a.test/x/\r\nMore: www.b.test end https://c.test";
  EXPECT_EQ(Texts(text, FindAddressRanges(text)),
            (std::vector<std::string>{"http://a.test/x/", "www.b.test", "https://c.test"}));
}

// Before Start there is no report, so an empty clipboard is reported as 0 characters. After Start
// the clipboard holds the whole current report, and the count is the report's size in bytes.
TEST(CommandsTest, ClipboardBeforeTheFirstReportAndAfterIt) {
  DialogHarness h(TwoPartitionFlashMachine());
  h.GoOffline();
  h.dialog->RightClickPane();
  StepEffects effects = h.screen.TakeEffects();
  EXPECT_EQ(effects.clipboard, "");
  ASSERT_EQ(effects.messageBoxes.size(), 1u);
  EXPECT_EQ(effects.messageBoxes[0],
            (MessageBoxRecord{"Has been copied to the clipboard(0 character)!", "",
                              MessageIcon::kInformation}));

  h.Start();
  h.dialog->RightClickPane();
  effects = h.screen.TakeEffects();
  const std::string report = h.state.ui.currentReport.Get();
  EXPECT_EQ(effects.clipboard, report);
  EXPECT_EQ(effects.messageBoxes.at(0).text,
            "Has been copied to the clipboard(" + std::to_string(report.size()) + " character)!");
}

// Six ids are clicked but only five pages are opened. The five pages match the first five labels
// in click order, so the device-list click opens nothing. The report page carries the drive's VID,
// PID, serial number and related fields as query arguments.
TEST(CommandsTest, LabelsOpenTheirPagesAndRemovalFailureIsShown) {
  DialogHarness h(TwoPartitionFlashMachine());
  h.GoOffline();
  h.Start();
  h.screen.TakeEffects();
  for (int id :
       {kSiteLabel, kFeedbackLabel, kEmailLabel, kReportLabel, kAlignToolLabel, kDeviceList}) {
    h.dialog->ClickLabel(id);
  }
  h.Wait();
  const std::string site = h.state.net.makerSite;
  StepEffects effects = h.screen.TakeEffects();
  ASSERT_EQ(effects.opened.size(), 5u);
  EXPECT_EQ(effects.opened[0], site + "/?Zentrova");
  EXPECT_EQ(effects.opened[1].substr(effects.opened[1].size() - 16), "/forum-31-1.html");
  EXPECT_EQ(effects.opened[2].substr(0, 7), "mailto:");
  EXPECT_TRUE(
      effects.opened[3].ends_with("/ByReport.php?V=0951&P=1643&DV=PMAP&SN=001CC0EC3490"
                                  "&PM=DataTraveler_3.0&MP=200&VR=1.5.6.6"))
      << effects.opened[3];
  EXPECT_EQ(effects.opened[4], site + "/tools/others/duiqi.html");

  // When the eject is vetoed, no drive is ejected and a single warning box is shown.
  h.dialog->ClickLabel(kRemoveLabel);  // the machine vetoes every eject
  h.Wait();
  effects = h.screen.TakeEffects();
  EXPECT_TRUE(effects.ejected.empty());
  ASSERT_EQ(effects.messageBoxes.size(), 1u);
  EXPECT_EQ(effects.messageBoxes[0],
            (MessageBoxRecord{"Remove failed! Manually remove!", "", MessageIcon::kWarning}));
}

TEST(CommandsTest, ForceRefreshScansAgainAndAsksForTheVersionAgain) {
  DialogHarness h(TwoPartitionFlashMachine());
  // The '#' in each answer splits it into lines, and the version notice becomes two lines of the
  // pane.
  h.Serve({.identity = "a#b", .version = "Version 1.6 is out#update now"});
  h.Start();
  // The notice starts a line of its own after the OS line.
  EXPECT_NE(h.Pane().find("OS Version      : Windows 7 Professional Service Pack 1\r\nVersion 1.6 "
                          "is out\r\nupdate now "),
            std::string::npos)
      << h.Pane();
  // Selecting another entry reuses the notice, and the version is not asked for again.
  h.Select('F');
  EXPECT_EQ(h.Sent(RequestKind::kVersion).size(), 1u) << "the notice is kept";

  h.dialog->ClickLink("update now");
  h.Wait();
  EXPECT_EQ(h.screen.TakeEffects().opened,
            (std::vector<std::string>{h.state.net.makerSite + "/zentrova_en.exe"}));

  // The marker lets the test see whether the row was rebuilt. Clicking the list caption empties
  // the table, scans again and asks for the version a second time.
  h.Row('E')[core::MpInfo] = "marker";
  h.dialog->ClickLabel(kListCaption);
  h.Wait();
  EXPECT_EQ(h.Sent(RequestKind::kVersion).size(), 2u);
  EXPECT_EQ(h.Row('E')[core::MpInfo], "") << "the table was emptied and scanned anew";
  EXPECT_EQ(h.screen.screen().labels.at(kMessageLabel).text, "Local devices to force a refresh!");
  EXPECT_EQ(h.screen.screen().list.size(), 2u);
}

}  // namespace
}  // namespace zentrova::ui
