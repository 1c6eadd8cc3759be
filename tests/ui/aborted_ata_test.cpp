// ATA commands a device aborts (status 51h, ABRT): the pass-through
// request succeeds and the buffer holds nothing of the device's. A SATA
// DVD writer, which aborts IDENTIFY DEVICE as every ATAPI device does, and
// an SSD whose SMART READ DATA is aborted (tests/ui/machines).

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/text.h"
#include "dialog_harness.h"

namespace zentrova::ui {
namespace {

std::string MachineText() {
  std::ifstream in(std::string(ZENTROVA_SOURCE_DIR) +
                   "/tests/ui/machines/aborted-ata-commands.json");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// "00 00 00 00 00 A0 EC" for each ATA request sent to a drive.
std::vector<std::string> AtaTrace(const platform::sim::SimMachine& machine, char letter) {
  std::vector<std::string> trace;
  for (const auto& record : machine.Commands()) {
    if (record.drive == letter && record.kind == platform::sim::CommandRecord::Kind::kAta) {
      trace.push_back(core::SpacedHex(record.taskFile));
    }
  }
  return trace;
}

// The DVD writer keeps the name the system gave it and is sent nothing: an
// IDENTIFY it aborted was once read as an all-zero identity with an empty
// model.
TEST(AbortedAtaTest, DvdWriterKeepsItsNameAndGetsNoIdentify) {
  DialogHarness h(MachineText());
  h.GoOffline();
  h.Start();
  const auto& list = h.screen.screen().list;
  EXPECT_NE(std::find(list.begin(), list.end(),
                      "[D:\\] HL-DT-ST DVDRAM GH24NS95 ATA Device_CDROM [4.4G]"),
            list.end())
      << ::testing::PrintToString(list);
  EXPECT_EQ(h.Row('D')[core::FriendlyName], "HL-DT-ST DVDRAM GH24NS95 ATA Device");
  EXPECT_EQ(h.Row('D')[core::SataGeneration], "");
  EXPECT_TRUE(AtaTrace(*h.machine, 'D').empty());
}

// An aborted SMART READ DATA gives no health figures: the zeros of an
// untouched buffer are no readings. The identity IDENTIFY gave stays.
TEST(AbortedAtaTest, AbortedSmartReadDataShowsNoFigures) {
  DialogHarness h(MachineText());
  h.GoOffline();
  h.Start();
  const core::Row& row = h.Row('C');
  EXPECT_EQ(row[core::FriendlyName], "FAST SSD");
  EXPECT_EQ(row[core::SataGeneration], "SATA 3");
  for (const core::Field field : {core::Temperature, core::PowerCycles, core::PowerOnHours,
                                  core::HostReadsGb, core::HostWritesGb}) {
    EXPECT_EQ(row[field], "") << "field " << field;
  }
  const std::vector<std::string> trace = AtaTrace(*h.machine, 'C');
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[1], "D0 01 01 4F C2 B0 B0");
  h.Select('C');
  EXPECT_EQ(h.Pane().find("0 times"), std::string::npos) << h.Pane();
  EXPECT_EQ(h.Pane().find("0 Hours"), std::string::npos) << h.Pane();
}

}  // namespace
}  // namespace zentrova::ui
