// Machine files that cannot be used: one message naming the file, the JSON
// path of the fault and what is wrong.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/sim/json_reader.h"
#include "platform/sim/sim_machine.h"

namespace zentrova::platform::sim {
namespace {

// Returns the load error's message, or "<loaded>" when the text loads, so a case that loads fails
// the prefix check with a readable message.
std::string LoadError(const std::string& text) {
  try {
    SimMachine::FromText(text, "bad.json");
  } catch (const MachineError& e) {
    return e.what();
  }
  return "<loaded>";
}

TEST(BadMachine, MessageNamesFilePathAndFault) {
  // path is the JSON path that must follow the file name at the start of the message; fault is
  // text the message must contain somewhere.
  struct Case {
    const char* text;
    const char* path;
    const char* fault;
  };
  // The cases cover each section of a machine file: format, clock, drives, devices with SCSI and
  // ATA rules, interfaces, USB tree, registry, os and events.
  const Case cases[] = {
      {R"({ "format": "zentrova-machine/2" })", "$.format", "unsupported format"},
      {R"({ "drivez": [] })", "$.drivez", "unknown key \"drivez\""},
      {R"({ "clock": "2012-09-20 15:56" })", "$.clock", "bad clock"},
      {R"({ "clock": "2012-02-30 10:00:00" })", "$.clock", "not a valid date"},
      {R"({ "drives": [ { "root": "E:" } ] })", "$.drives[0].root", "bad drive root"},
      {R"({ "drives": [ { "root": "E:\\" }, { "root": "e:\\" } ] })", "$.drives[1].root",
       "listed twice"},
      {R"({ "drives": [ { "root": "E:\\", "device": "nope" } ] })", "$.drives[0].device",
       "names no device"},
      {R"({ "drives": [ { "root": "E:\\", "driveType": "3" } ] })", "$.drives[0].driveType",
       "bad number"},
      {R"({ "drives": [ { "root": "E:\\", "openVolume": 1 } ] })", "$.drives[0].openVolume",
       "expected true or false"},
      {R"({ "drives": [ { "root": "E:\\", "descriptor": { "vendor": "x", "model": "y" } } ] })",
       "$.drives[0].descriptor.model", "unknown key"},
      {R"({ "drives": [ { "root": "E:\\", "geometry": { "cylinders": -1 } } ] })",
       "$.drives[0].geometry.cylinders", "negative"},
      {R"({ "drives": [ { "root": "E:\\", "partition": { "partitionType": 256 } } ] })",
       "$.drives[0].partition.partitionType", "exceeds 255"},
      {R"({ "devices": { "flash1": { "scsi": [ { "cdb": "12 00 00 00 24", "ok": true } ] } } })",
       "$.devices.flash1.scsi[0].cdb", "5 bytes is not a valid CDB length"},
      {R"({ "devices": { "d": { "scsi": [ { "cdb": "12 00 00 00 24 0", "ok": true } ] } } })",
       "$.devices.d.scsi[0].cdb", "bad hex string"},
      {R"({ "devices": { "d": { "scsi": [ { "cdb": "00 00 00 00 00 00" } ] } } })",
       "$.devices.d.scsi[0]", "needs an answer"},
      {R"({ "devices": { "d": { "scsi": [ { "cdb": "00 00 00 00 00 00", "ok": true, "fail": true } ] } } })",
       "$.devices.d.scsi[0]", "one answer"},
      {R"({ "devices": { "d": { "scsi": [ { "cdb": "00 00 00 00 00 00", "ok": false } ] } } })",
       "$.devices.d.scsi[0].ok", "must be true"},
      {R"({ "devices": { "d": { "scsi": [ { "cdb": "00 00 00 00 00 00", "fail": true, "transferred": 4 } ] } } })",
       "$.devices.d.scsi[0].transferred", "goes with"},
      {R"({ "devices": { "d": { "scsi": [ { "cdb": "00 00 00 00 00 00", "direction": "up", "ok": true } ] } } })",
       "$.devices.d.scsi[0].direction", "unknown direction"},
      {R"({ "devices": { "d": { "scsi": [ { "cdb": "12 00 00 00 00 00", "data": { "sise": 4 } } ] } } })",
       "$.devices.d.scsi[0].data.sise", "unknown key"},
      {R"({ "devices": { "d": { "scsi": [ { "cdb": "12 00 00 00 00 00", "data": { "size": 4, "at": { "3": "01 02" } } } ] } } })",
       "$.devices.d.scsi[0].data.at.3", "past the block's size 4"},
      {R"({ "devices": { "d": { "scsi": [ { "cdb": "12 00 00 00 00 00", "data": { "at": { "0x1G": "01" } } } ] } } })",
       "$.devices.d.scsi[0].data.at.0x1G", "bad offset"},
      {R"({ "devices": { "d": { "scsi": [ { "cdb": "12 00 00 00 00 00", "data": { "ataString": { "27-28": "TOO LONG" } } } ] } } })",
       "$.devices.d.scsi[0].data.ataString.27-28", "does not fit"},
      {R"({ "devices": { "d": { "scsiDefault": "ok" } } })", "$.devices.d.scsiDefault",
       "unknown default"},
      {R"({ "devices": { "d": { "ataDefault": "check-condition" } } })", "$.devices.d.ataDefault",
       "unknown default"},
      {R"({ "devices": { "d": { "scsi": [ { "cdb": "00", "hang": true, "ok": true } ] } } })",
       "$.devices.d.scsi[0]", "one answer"},
      {R"({ "devices": { "d": { "scsi": [ { "cdb": "00", "hang": true, "reason": "timed-out" } ] } } })",
       "$.devices.d.scsi[0].reason", "goes with"},
      {R"({ "devices": { "d": { "latencyMs": 600001 } } })", "$.devices.d.latencyMs", ""},
      {R"({ "devices": { "d": { "hangAfter": -1 } } })", "$.devices.d.hangAfter", ""},
      {R"({ "devices": { "d": { "ata": [ { "taskFile": "00 00 00 00 00 EC", "ok": true } ] } } })",
       "$.devices.d.ata[0].taskFile", "6 bytes"},
      {R"({ "devices": { "d": { "ata": [ { "taskFile": "00 00 00 00 00 A0 EC", "status": "check-condition" } ] } } })",
       "$.devices.d.ata[0].status", "expected \"aborted\""},
      {R"({ "devices": { "d": { "responder": "nothing-like-it" } } })", "$.devices.d.responder",
       "unknown responder"},
      {R"({ "devices": { "d": { "params": {} } } })", "$.devices.d.params", "without a"},
      {R"({ "interfaces": [ { "class": "tape", "path": "p" } ] })", "$.interfaces[0].class",
       "unknown interface class"},
      {R"({ "interfaces": [ { "class": "disk", "path": "p", "eject": { "veto": 1 } } ] })",
       "$.interfaces[0].eject.veto", "unknown key"},
      {R"({ "usb": { "hostControllers": [ { "number": 0, "rootHub": { "name": "R", "ports": [ { "device": { "strings": { "1": 5 } } } ] } } ] } })",
       "$.usb.hostControllers[0].rootHub.ports[0].device.strings.1", "expected a string"},
      {R"({ "usb": { "hostControllers": [ { "number": 0, "rootHub": { "name": "R", "ports": [ { "hub": { "name": "r" } } ] } } ] } })",
       "$.usb.hostControllers[0].rootHub.ports[0].hub.name", "used twice"},
      {R"({ "registry": { "HKLM\\X": { "V": 1 } } })", "$.registry[\"HKLM\\\\X\"].V",
       "expected a string"},
      {R"({ "os": { "extended": { "major": 6, "edition": 1 } } })", "$.os.extended.edition",
       "unknown key"},
      {R"({ "events": [ { "click": 1, "select": "E" } ] })", "$.events[0]", "exactly one key"},
      {R"({ "events": [ { "remove": "FF" } ] })", "$.events[0].remove", "drive letter"},
      {R"({ "events": [ { "answer": "maybe" } ] })", "$.events[0].answer", "\"yes\" or \"no\""},
      {R"({ "events": [ { "set": { "format": "x" } } ] })", "$.events[0].set.format",
       "unknown key"},
      {R"({ "events": [ { "set": { "devices": { "d": { "delay": 1 } } } } ] })",
       "$.events[0].set.devices.d.delay", "unknown key"},
      {R"({ "events": [ { "arrive": { "root": "F:\\", "device": "later" } },
                        { "set": { "devices": { "later": {} } } } ] })",
       "$.events[0].arrive.device", "names no device"},
      {R"({ "events": [ { "notify": { "deviceType": 2 } } ] })", "$.events[0].notify",
       "needs \"event\""},
  };
  for (const Case& c : cases) {
    // Attaches the case text to any failure, so the failing case can be found.
    SCOPED_TRACE(c.text);
    const std::string message = LoadError(c.text);
    // rfind from position 0 checks only for a prefix: the message must begin with "bad.json:
    // <path>: ".
    EXPECT_EQ(message.rfind(std::string("bad.json: ") + c.path + ": ", 0), 0u) << message;
    // An empty fault is always found, so the latencyMs and hangAfter cases check the path alone.
    EXPECT_NE(message.find(c.fault), std::string::npos) << message;
  }
}

TEST(BadMachine, SyntaxErrorNamesLineColumnAndByte) {
  const std::string message =
      LoadError("{\n  \"drives\": [\n    { \"root\": \"E:\\\\\" },\n  ]\n}");
  EXPECT_EQ(message.rfind("bad.json: syntax error at line 4, column 3 (byte ", 0), 0u) << message;
}

// Hostile files are refused with one line before anything walks them: a
// deep nesting (which crashed the programs once) and an over-long file.
TEST(BadMachine, DeepNestingAndOverLongFilesAreRefused) {
  // Nests the drives value depth arrays deep. 100000 levels exceed the 64-level limit, while 62
  // stays under it even with the outer object.
  const auto nested = [](std::size_t depth) {
    return R"({ "drives": )" + std::string(depth, '[') + std::string(depth, ']') + " }";
  };
  // The whole message is compared, so it carries no JSON path.
  EXPECT_EQ(LoadError(nested(100000)), "bad.json: arrays and objects nested deeper than 64 levels");
  EXPECT_EQ(LoadError(nested(62)).find("nested deeper"), std::string::npos);
  // kMaxMachineFileBytes blanks plus the two braces puts the text two bytes over the limit.
  const std::string overLong = "{}" + std::string(kMaxMachineFileBytes, ' ');
  EXPECT_EQ(LoadError(overLong), "bad.json: larger than 16 MiB, the most a machine file may have");
}

TEST(BadMachine, OverLongFileIsRefusedFromDisk) {
  // The same limit applies to a file on disk; the message then starts with the file's path instead
  // of bad.json.
  const std::string path = ::testing::TempDir() + "zentrova_long_machine.json";
  {
    std::ofstream out(path);
    out << "{}" << std::string(kMaxMachineFileBytes, ' ');
  }
  try {
    // This call should throw; if it returns, FAIL marks the test as failed.
    SimMachine::FromFile(path);
    FAIL() << "an over-long file loaded";
  } catch (const MachineError& e) {
    EXPECT_EQ(std::string(e.what()),
              path + ": larger than 16 MiB, the most a machine file may have");
  }
  // Runs after either branch, since the catch does not return, so the large temporary file is
  // always removed.
  std::remove(path.c_str());
}

TEST(BadMachine, EventsMayArriveWithDevicesOfAnEarlierSet) {
  // A device defined by an earlier set event may be named by a later arrive event; the reverse
  // order is refused in the cases above.
  EXPECT_NO_THROW(SimMachine::FromText(R"({ "events": [
      { "set": { "devices": { "later": {} } } },
      { "arrive": { "root": "F:\\", "device": "later" } } ] })",
                                       "good.json"));
}

TEST(BadMachine, FilesAreReadFromDisk) {
  const std::string path = ::testing::TempDir() + "zentrova_machine_test.json";
  {
    std::ofstream out(path);
    // Format zentrova-machine/1 is accepted, unlike /2, and driveType is read back as written.
    out << R"({ "format": "zentrova-machine/1", "drives": [ { "root": "E:\\", "driveType": 9 } ] })";
  }
  EXPECT_EQ(SimMachine::FromFile(path)->GetDriveType("E:\\"), 9u);
  // Removing the file first means the second load meets a missing file and must throw a "cannot
  // open" message.
  std::remove(path.c_str());
  try {
    SimMachine::FromFile(path);
    FAIL() << "a missing file loaded";
  } catch (const MachineError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(path + ": cannot open", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace zentrova::platform::sim
