// Which USB device record completes which row.

#include "ui/usb_matching.h"

#include <gtest/gtest.h>

namespace zentrova::ui {
namespace {

TEST(UsbMatchingTest, RecordsBelongToRowsBySerialOrUpperCasePid) {
  const std::string smi = "0200#090c#1000#1100#SMI#USB DISK#AA00000000000489#200#mA";
  const std::string other = "0300#1234#1000#0100#Other#300#mA";
  struct Case {
    const char* serial;
    const char* pid;
    std::vector<std::string> records;
    const char* power;  // field 8 afterwards
    const char* version;
  };
  const Case cases[] = {
      {"AA00000000000489", "FFFF", {smi}, "200", "0200"},
      {"", "1000", {smi}, "200", "0200"},
      {"", "1000", {smi, other}, "300", "0300"},             // a later record overwrites
      {"NOSUCH", "1000", {smi}, "200", "0200"},              // the PID is the second chance
      {"", "3A0B", {"0200#090c#3a0b#0100#100#mA"}, "", ""},  // lower-case hex never matches
      {"", "0200", {smi}, "", ""},                           // only at the very start
      {"", "1000", {"0200#090c#1000#0100#100#mX"}, "", ""},  // no "mA"
      {"", "1000", {"0200##090c#1000# 100 #mA"}, "100", "0200"},
  };
  for (const Case& c : cases) {
    core::DriveTable table;
    core::Row& row = table.row(69);
    row[core::DriveLetter] = "E";
    row[core::SerialNumber] = c.serial;
    row[core::PidText] = c.pid;
    MatchUsbRecords(table, c.records);
    EXPECT_EQ(row[core::MaxPower], c.power) << c.serial << " " << c.pid;
    EXPECT_EQ(row[core::UsbVersion], c.version) << c.serial << " " << c.pid;
  }
}

TEST(UsbMatchingTest, RowsNotInUseNeverMatch) {
  core::DriveTable table;
  MatchUsbRecords(table, {"0200#090c#1000#1100#200#mA"});
  for (std::size_t i = 0; i < core::kRowCount; ++i) EXPECT_EQ(table.row(i)[core::MaxPower], "");
}

}  // namespace
}  // namespace zentrova::ui
