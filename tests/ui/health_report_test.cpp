// The health verdict and readings of the demo machine's disks: a report
// opens with its verdict, an ATA disk's report ends with its readings, and
// the list carries a badge for each drive that gave health figures.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "dialog_harness.h"

namespace zentrova::ui {
namespace {

std::string DemoMachine() {
  std::ifstream in(std::string(ZENTROVA_SOURCE_DIR) + "/examples/demo-machine.json");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.rfind(start, 0) == 0;
}

TEST(HealthReport, EveryDiskOfTheDemoOpensWithItsVerdict) {
  DialogHarness h(DemoMachine());
  h.GoOffline();
  h.Start();
  const struct {
    char letter;
    const char* line;
  } cases[] = {
      {'C', "Health          : Good\r\n"},                            // NVMe on PCI Express
      {'D', "Health          : Caution: 8 reallocated sectors\r\n"},  // hard disk
      {'G', "Health          : Caution: 8 reallocated sectors\r\n"},  // its second letter
      {'I', "Health          : Good\r\n"},                            // SATA SSD
      {'U', "Health          : Good\r\n"},                            // NVMe behind bridges
      {'V', "Health          : Good\r\n"},
      {'W', "Health          : Good\r\n"},
      {'X',
       "Health          : Bad: attribute 5 (Reallocated sectors) value 5 is at or below its "
       "threshold 10; Caution: 1234 reallocated sectors; Caution: 3 pending sectors\r\n"},
  };
  for (const auto& c : cases) {
    h.Select(c.letter);
    EXPECT_TRUE(StartsWith(h.Pane(), c.line)) << c.letter << "\n" << h.Pane();
  }
  // A flash disk gives no health figures: its report is as it was.
  h.Select('E');
  EXPECT_EQ(h.Pane().find("Health"), std::string::npos);
}

TEST(HealthReport, AnAtaDiskEndsWithItsReadingsWithUnits) {
  DialogHarness h(DemoMachine());
  h.GoOffline();
  h.Start();
  h.Select('D');
  const std::string pane = h.Pane();
  const std::size_t section = pane.find("\r\n\r\nHealth readings\r\n");
  ASSERT_NE(section, std::string::npos) << pane;
  // The readings follow the whole report as it was.
  EXPECT_LT(pane.find("OS Version"), section);
  for (const char* line : {
           " ID Attribute                Value Worst Thresh  Raw             Reading\r\n",
           "  5 Reallocated sectors        199   199    140  8               8 sectors\r\n",
           "  9 Power-on hours              59    59      0  36055           36055 hours\r\n",
           " 12 Power cycles               100   100      0  470             470 times\r\n",
           "194 Temperature                111    97      0  3019812         36 \xA1\xE3"
           "C (lowest 20 \xA1\xE3"
           "C, highest 46 \xA1\xE3"
           "C)\r\n",
           "197 Pending sectors            200   200      0  0               0 sectors\r\n",
       }) {
    EXPECT_NE(pane.find(line, section), std::string::npos) << line << "\n" << pane;
  }
  // Attributes without a common meaning are not shown.
  EXPECT_EQ(pane.find("  1 ", section), std::string::npos);
}

TEST(HealthReport, TheListCarriesTheKindAndHealthOfEachEntry) {
  DialogHarness h(DemoMachine());
  h.GoOffline();
  h.Start();
  const auto& entries = h.state.ui.listEntries;
  const auto& marks = h.state.ui.listMarks;
  ASSERT_EQ(entries.size(), marks.size());
  const auto marksOf = [&](char letter) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i][1] == letter) return marks[i];
    }
    ADD_FAILURE() << "no entry " << letter;
    return ListMarks{};
  };
  using K = DriveKind;
  using B = HealthBadge;
  const struct {
    char letter;
    ListMarks marks;
  } cases[] = {
      {'C', {K::kNvme, false, B::kGood}},      {'D', {K::kHardDisk, false, B::kCaution}},
      {'E', {K::kFlashDisk, false, B::kNone}}, {'I', {K::kSsd, false, B::kGood}},
      {'U', {K::kNvme, true, B::kGood}},       {'X', {K::kSsd, true, B::kBad}},
  };
  for (const auto& c : cases) EXPECT_EQ(marksOf(c.letter), c.marks) << c.letter;
}

}  // namespace
}  // namespace zentrova::ui
