// The whole cascade: the commands a silent device receives from all
// thirteen probes, the end of the cascade at the first match, and the
// sharing of Innostor results between the drive letters of one device.

#include <gtest/gtest.h>

#include "core/text.h"
#include "probe_harness.h"

namespace zentrova::probes {
namespace {

using testing::AllImages;
using testing::Emulator;
using testing::RunDevice;

const testing::RowSetup kIds{.vid = "1E3D", .pid = "6025"};

// Every probe's first commands, in the cascade's order: what a device that
// recognises nothing receives.
const std::vector<std::string> kUnrecognised = {
    "06 05 00 00 00 00 00 00 00 00 00 01 in 1024",             // Phison
    "12 56 00 00 24 00 in 36",                                 // SMI
    "12 00 00 00 B4 00 in 180",                                // USBest
    "12 00 00 00 B4 00 in 180",                                // ITE
    "12 00 00 00 38 00 00 00 00 00 00 00 00 00 00 00 in 45",   // SSS
    "E3 01 00 00 00 00 00 00 00 00 00 00 in 128",              // Chipsbank
    "9A in 512",                                               // AlcorMP
    "FA 0E 00 00 00 00 00 00 in 512",                          //
    "C0 00 00 86 00 00 00 00 00 00 in 512",                    // Skymedi
    "D4 00 00 00 00 01 00 00 00 00 in 512",                    // Skymedi USB3.0
    "12 00 00 00 4F 00 in 79",                                 // iCreate
    "A1 00 00 00 24 00 00 00 00 00 00 00 00 00 00 00 in 36",   // DM8261
    "A1 01 00 02 00 00 00 00 00 00 00 00 00 00 00 00 in 512",  //
    "D3 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 in 512",  // Micov
    "FC 00 00 00 00 00 00 00 00 80 00 00 49 4E 51 55 in 128",  // Innostor
};

TEST(CascadeTest, DeviceAnsweringCheckConditionGetsEveryProbesCommandsInOrder) {
  const auto run = RunDevice(R"({ "scsiDefault": "check-condition" })", kIds, AllImages());
  EXPECT_EQ(run.trace, kUnrecognised);
  EXPECT_EQ(run.row[core::ControllerVendor], "");
  EXPECT_TRUE(run.messages.empty());
  EXPECT_FALSE(run.found);
}

TEST(CascadeTest, DeviceFailingEveryRequestGetsEveryProbesCommandsInOrder) {
  const auto run = RunDevice(R"({ "scsiDefault": "fail" })", kIds, AllImages());
  std::vector<std::string> failed;
  for (const std::string& line : kUnrecognised) failed.push_back(line + " fail");
  EXPECT_EQ(run.trace, failed);
  EXPECT_EQ(run.row[core::ControllerVendor], "");
  EXPECT_TRUE(run.messages.empty());
  EXPECT_EQ(run.diagnostics, "Get Chip failed");
}

// A drive whose association found no VID or PID and that answers
// check-condition to everything is no Skymedi disk: an empty VID or PID
// text matches nothing, and the cascade goes on to its end.
TEST(CascadeTest, EmptyVidAndPidMatchNoController) {
  const auto run = RunDevice(R"({ "scsiDefault": "check-condition" })");
  EXPECT_EQ(run.row[core::ControllerVendor], "");
  EXPECT_EQ(run.row[core::FlashId], "");
  EXPECT_EQ(run.trace, kUnrecognised);
  EXPECT_FALSE(run.found);
}

struct Family {
  const char* responder;
  const char* params;
  testing::RowSetup setup;
  const char* vendor;
  const char* model;
  const char* flashId;
  const char* lastCommand;  // nothing follows it
};

TEST(CascadeTest, EachEmulatedControllerIsRecognisedAndEndsTheCascade) {
  const Family families[] = {
      {"phison",
       "{}",
       {},
       "Phison",
       "PS2251-03",
       "98DE9532",
       "06 56 00 00 80 00 00 00 00 00 00 00 in 512"},
      {"smi",
       "{}",
       {},
       "SMI",
       "SM3257AA",
       "98DE9532",
       "F0 20 00 00 00 00 00 00 00 00 00 01 07 00 00 00 in 512"},
      {"usbest",
       "{}",
       {},
       "USBest",
       "UT165 A1",
       "98DE9493",
       "F8 02 00 00 04 03 00 00 01 00 in 4096"},
      {"ite",
       "{}",
       {},
       "ITE",
       "IT1167 BB",
       "98DE9493",
       "FD 01 00 00 10 00 28 00 80 00 00 00 00 00 00 00 in 65536"},
      {"sss",
       "{}",
       {},
       "SSS",
       "SSS6691-B2",
       "98DE9493",
       "FF 1D 00 00 00 00 00 00 00 00 00 00 in 0"},
      {"chipsbank",
       "{}",
       {},
       "Chipsbank",
       "CBM2090",
       "98DE9493",
       "E6 01 00 00 00 00 00 00 00 00 00 00 in 128"},
      {"alcormp", "{}", {}, "AlcorMP", "", "98DE9493", "FA 0E 00 00 00 00 00 00 in 512"},
      {"skymedi",
       "{}",
       {.vid = "1E3D", .pid = "6025"},
       "Skymedi",
       "SK6211BA",
       "98DE9493",
       "C8 00 00 00 00 00 00 00 00 00 00 00 in 512"},
      {"skymedi-usb3",
       "{}",
       {.vid = "1E3D", .pid = "6221"},
       "Skymedi",
       "SK6221",
       "98DE9493",
       "C8 00 00 00 00 00 00 00 00 00 in 512"},
      {"icreate", "{}", kIds, "iCreate", "", "98DE9493",
       "C2 01 90 00 00 00 00 00 80 00 69 BA in 128"},
      {"dm8261",
       "{}",
       {.vid = "1E3D", .pid = "8261"},
       "(unknown)",
       "DM8261",
       "98DE9493",
       "A5 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 in 8"},
      {"micov", "{}", kIds, "Micov", "", "98DE9493",
       "D6 03 90 08 00 00 01 00 00 00 00 00 00 00 00 00 in 0"},
      {"innostor", "{}", kIds, "Innostor", "IS916A-05", "ADDE14A7",
       "FC 04 FE 00 00 00 00 00 00 06 00 00 4E 46 54 4C in 16"},
  };
  for (const Family& f : families) {
    SCOPED_TRACE(f.responder);
    const auto run = RunDevice(Emulator(f.responder, f.params), f.setup, AllImages());
    EXPECT_EQ(run.row[core::ControllerVendor], f.vendor);
    EXPECT_EQ(run.row[core::ControllerModel], f.model);
    EXPECT_EQ(run.row[core::FlashId], f.flashId);
    EXPECT_TRUE(run.found);
    ASSERT_FALSE(run.trace.empty());
    EXPECT_EQ(run.trace.back(), f.lastCommand);
  }
}

// Rows of the table as other drive letters would have left them.
void AddRow(core::DriveTable& table, char letter, const std::string& serial,
            const std::string& vendor) {
  core::Row& row = table.row(core::DriveTable::IndexOf(letter));
  row[core::DriveLetter] = std::string(1, letter);
  row[core::SerialNumber] = serial;
  row[core::ControllerVendor] = vendor;
}

TEST(CascadeTest, InnostorResultsGoToTheOtherLettersOfTheSameDevice) {
  const auto run = RunDevice(Emulator("innostor"), {.vid = "1E3D", .pid = "6025", .serial = "AB12"},
                             AllImages(), [](core::CoreState& state) {
                               core::DriveTable& table = state.table;
                               AddRow(table, 'F', "AB12", "Innostor");  // same device
                               AddRow(table, 'G', "AB12", "Phison");    // other vendor
                               AddRow(table, 'H', "CD34", "Innostor");  // other device
                             });
  const core::Row& f = run.table.row(core::DriveTable::IndexOf('F'));
  EXPECT_EQ(f[core::ControllerModel], "IS916A-05");
  EXPECT_EQ(f[core::FlashId], "ADDE14A7");
  EXPECT_EQ(f[core::ControllerFirmware], "1.02.03.04");
  EXPECT_EQ(f[core::FlashCount1], "1");
  EXPECT_EQ(f[core::FlashCount2], "1");
  EXPECT_EQ(run.table.row(core::DriveTable::IndexOf('G'))[core::ControllerModel], "");
  EXPECT_EQ(run.table.row(core::DriveTable::IndexOf('H'))[core::ControllerModel], "");
}

// An empty serial number names no device, so two devices without one do
// not receive each other's results.
TEST(CascadeTest, InnostorResultsAreNotSharedWithoutASerialNumber) {
  const auto run = RunDevice(Emulator("innostor"), kIds, AllImages(), [](core::CoreState& state) {
    core::DriveTable& table = state.table;
    AddRow(table, 'F', "", "Innostor");
  });
  EXPECT_EQ(run.row[core::ControllerModel], "IS916A-05");
  EXPECT_EQ(run.table.row(core::DriveTable::IndexOf('F'))[core::ControllerModel], "");
}

// A CD-ROM letter of an Innostor device ends after the condition code:
// no message, no further command, and no sharing from it.
TEST(CascadeTest, InnostorCdromLetterStopsAfterTheConditionCode) {
  const auto run =
      RunDevice(Emulator("innostor"),
                {.vid = "1E3D", .pid = "6025", .serial = "AB12", .deviceClass = "CDROM"},
                AllImages(), [](core::CoreState& state) {
                  core::DriveTable& table = state.table;
                  core::Row& f = table.row(core::DriveTable::IndexOf('F'));
                  AddRow(table, 'F', "AB12", "Innostor");
                  f[core::ControllerModel] = "IS916A-05";
                });
  EXPECT_EQ(run.row[core::ControllerVendor], "Innostor");
  EXPECT_EQ(run.row[core::ControllerModel], "");
  EXPECT_TRUE(run.messages.empty());
  EXPECT_EQ(run.trace.back(), "FC 00 00 00 00 00 00 00 00 80 00 00 49 4E 51 55 in 128");
  EXPECT_EQ(run.table.row(core::DriveTable::IndexOf('F'))[core::ControllerModel], "IS916A-05");
}

}  // namespace
}  // namespace zentrova::probes
