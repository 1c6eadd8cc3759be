// The machine codec: what it writes reads back as the same model, for every
// machine file of the project and for a machine that uses every key.

#include "platform/sim/machine_codec.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sim/sim_machine.h"

namespace zentrova::platform::sim {
namespace {

namespace fs = std::filesystem;

// Every section, every form of a value that the model keeps apart.
constexpr const char* kEveryKey = R"({
  "format": "zentrova-machine/1",
  "clock": "2012-09-20 15:56:02",
  "os": { "extended": { "platformId": 2, "major": 6, "minor": 1, "build": 7601, "servicePack": "SP1",
                        "productType": 1, "suiteMask": "0x0100" },
          "actual": { "platformId": 2, "major": 10, "minor": 0, "build": 22631, "productType": 3,
                      "suiteMask": 2 },
          "native": "Debian \u00e9" },
  "registry": { "HKLM\\Key": { "Name": "value", "name": "later" }, "hklm\\KEY": { "Other": "x" } },
  "drives": [
    { "root": "e:\\", "driveType": 2, "dosDevice": "\\Device\\HarddiskVolume5",
      "openQuery": false, "openVolume": true, "openEject": false,
      "descriptor": { "busType": 7, "vendor": "Generic ", "product": null, "serial": "\u00ff1" },
      "deviceNumber": { "deviceType": 7, "deviceNumber": 1 }, "characteristics": 4,
      "fileSystem": "FAT32", "totalBytes": "0x1DD000000",
      "geometry": { "cylinders": 973, "mediaType": 11, "bytesPerSector": 512 },
      "partition": { "startingOffset": 1048576, "partitionType": 12, "recognized": 1 },
      "device": "flash" },
    { "root": "C:\\" } ],
  "physicalDrives": { "0x1": { "geometry": { "cylinders": 1 }, "lengthBytes": "0x1DD200000" },
                      "2": null },
  "interfaces": [
    { "class": "cdrom", "path": "\\\\?\\ide#cdrom", "deviceNumber": { "deviceType": 2 },
      "instanceId": "IDE\\CDROM\\1", "properties": { "class": "CDROM", "removalPolicy": 3 },
      "parents": [ "PCI\\A", "ROOT" ], "eject": { "vetoes": 2 } } ],
  "usb": { "hostControllers": [
    { "number": 0, "rootHub": { "name": "ROOT", "ports": [
      null, { "status": 0 }, { "status": 3 },
      { "hub": { "name": "HUB", "open": false, "nodeInformation": false, "ports": [ null ] } },
      { "status": 1, "device": { "descriptor": { "bcdUSB": "0x0110", "idVendor": "0x090C", "iProduct": 2 },
        "languages": [ "0x0409", 7 ], "strings": { "2": "USB \u4e2d", "0x3": "S" },
        "rawStrings": { "2": "04 03 41 00" }, "configuration": { "bMaxPower": 50 },
        "rawConfiguration": "09 02", "connectionInformation": false } } ] } },
    { "number": 1, "driverKeyName": false },
    { "number": 2, "driverKeyName": "KEY" },
    { "number": 3, "driverKeyName": true } ] },
  "devices": {
    "flash": {
      "scsi": [
        { "cdb": "06 05 00 00 00 00 00 00 00 00 00 01", "direction": "in", "transfer": 1024, "times": 2,
          "data": { "size": 64, "fill": "FF", "at": { "0x10": "01 02" }, "ascii": { "32": "PhIsOn" },
                    "words": { "20": "0x1234" }, "ataString": { "1-2": "AB" } } },
        { "cdb": "00", "ok": true, "transferred": 3 },
        { "cdb": "12 00 00 00 24 00", "fail": true },
        { "cdb": "12 00 00 00 24 00", "direction": "none", "status": "check-condition" } ],
      "scsiDefault": "fail",
      "ata": [ { "taskFile": "00 00 00 00 00 A0 EC", "flags": "in", "data": "00 01" },
               { "taskFile": "00 00 00 00 00 A0 B0", "ok": true } ],
      "ataDefault": "aborted",
      "delayMs": 5,
      "responder": "anything", "params": { "family": 34, "nested": { "a": [1] } } },
    "dying": {
      "scsi": [ { "cdb": "12 00 00 00 24 00", "hang": true, "times": 1 },
                { "cdb": "00", "fail": true, "reason": "timed-out" } ],
      "scsiDefault": "hang", "ataDefault": "hang",
      "ata": [ { "taskFile": "00 00 00 00 00 A0 EC", "hang": true } ],
      "nvme": [ { "opcode": 6, "hang": true }, { "opcode": 2, "ok": true, "windowsProperty": "adapter" } ],
      "latencyMs": 2000, "hangAfter": 3, "vanishAfter": 0 },
    "empty": {} },
  "events": [
    { "set": { "usb": null, "os": null, "clock": "fail", "devices": { "d2": {} }, "registry": {} } },
    { "arrive": { "root": "F:\\", "device": "d2" } },
    { "remove": "f:" }, { "select": "e:\\" },
    { "notify": { "event": "0x8004", "deviceType": 5, "unitMask": 16, "flags": 1 } },
    { "click": 1022 }, { "clickLink": "TRIM" }, { "rightClick": "pane" },
    { "answer": "yes" }, { "answer": "no" } ] })";

// The test reads the text, writes it, and reads it again. The two models must be equal, and
// writing the second model must give the same text again. So one pass through the writer already
// reaches a fixed point. The " (written)" suffix marks errors that come from the rewritten text.
void ExpectRoundTrip(const std::string& text, const std::string& name) {
  const Machine read = ReadMachine(text, name);
  const std::string written = WriteMachine(read);
  const Machine again = ReadMachine(written, name + " (written)");
  // On failure, the whole written text is printed, so the key that did not survive can be found.
  EXPECT_TRUE(again == read) << name << " wrote:\n" << written;
  EXPECT_EQ(WriteMachine(again), written) << name;
}

// The file that uses every key and the bare empty object are the two extremes the codec must both
// handle.
TEST(MachineCodec, WhatItWritesReadsBackAsTheSameModel) {
  ExpectRoundTrip(kEveryKey, "every-key.json");
  ExpectRoundTrip("{}", "empty.json");
}

// Here only the models are compared, not the text, so each project file may be formatted
// differently from what the writer produces.
TEST(MachineCodec, EveryMachineFileOfTheProjectRoundTrips) {
  const fs::path source(ZENTROVA_SOURCE_DIR);
  std::vector<fs::path> files;
  for (const char* dir : {"examples", "tests"}) {
    // JSON files are gathered recursively from the examples and tests directories, selected by the
    // .json extension.
    for (const auto& entry : fs::recursive_directory_iterator(source / dir)) {
      if (entry.is_regular_file() && entry.path().extension() == ".json") {
        files.push_back(entry.path());
      }
    }
  }
  // The fuzz corpus is listed without recursion and without an extension filter, so every entry
  // there must be a readable machine file.
  for (const auto& entry : fs::directory_iterator(source / "fuzz/corpus/machine_reader")) {
    files.push_back(entry.path());
  }
  // A lower bound on the count keeps a wrong source directory, or an empty search, from passing
  // with nothing checked.
  ASSERT_GE(files.size(), 3u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const Machine read = ReadMachineFile(file.string());
    const Machine again = ReadMachine(WriteMachine(read), file.string());
    EXPECT_TRUE(again == read);
  }
}

// This test checks how the model stores what kEveryKey says.
TEST(MachineCodec, TheModelKeepsWhatTheFileSays) {
  const Machine m = ReadMachine(kEveryKey, "every-key.json");
  const Sections& s = m.sections;
  // Keys are looked up folded; the first spelling is the one written back.
  ASSERT_EQ(s.registry.size(), 1u);
  // "HKLM\\Key" and "hklm\\KEY" fold into one key, so the registry holds a single entry under the
  // folded name "hklm\\key". The values "Name" and "name" likewise fold into one: the spelling
  // "Name" is kept, but the text is "later", from the second entry.
  const RegistryKey& key = s.registry.at("hklm\\key");
  EXPECT_EQ(key.name, "HKLM\\Key");
  EXPECT_EQ(key.values.at("name").name, "Name");
  EXPECT_EQ(key.values.at("name").text, "later");
  // The root "e:\\" gives the upper-case letter 'E'.
  EXPECT_EQ(s.drives[0].letter, 'E');
  EXPECT_EQ(s.drives[0].descriptor->serial,
            "\xFF"
            "1");
  // A null field in the file becomes an empty optional.
  EXPECT_FALSE(s.drives[0].descriptor->product);
  // The key "0x1" names physical drive 1, and the length is read from a hex string. Drive 2, given
  // as null, still exists but has no length.
  EXPECT_EQ(s.physicalDrives.at(1).lengthBytes, 0x1DD200000u);
  EXPECT_FALSE(s.physicalDrives.at(2).lengthBytes);
  const HostController& hc = s.usb.hostControllers[0];
  // Controller 0 gives no driverKeyName and so receives the default for its number. Controller 1
  // says false and so has none.
  EXPECT_EQ(hc.driverKeyName, DefaultDriverKeyName(0));
  EXPECT_FALSE(s.usb.hostControllers[1].driverKeyName);
  // Index 4 is the fifth port, the only one in this list that has a device.
  const UsbDevice& device = *hc.rootHub->ports[4].device;
  EXPECT_EQ(device.strings.at(2), "USB \xE4\xB8\xAD");  // UTF-8, served as UTF-16LE
  EXPECT_EQ(device.configuration->maxPacketSize, 64);   // follows bcdUSB 1.1
  ASSERT_EQ(m.events.size(), 10u);
  // A set event lists its sections in the order the file names them.
  EXPECT_EQ(m.events[0].set.named,
            (std::vector<Section>{Section::kUsb, Section::kOs, Section::kClock, Section::kDevices,
                                  Section::kRegistry}));
  // Setting os to null leaves the event's os value empty.
  EXPECT_FALSE(m.events[0].set.values.os);
  // The two answer events are the ninth and tenth; "yes" reads as true and "no" as false.
  EXPECT_TRUE(m.events[8].yes);
  EXPECT_FALSE(m.events[9].yes);
}

// This model is built in code rather than read from text, and it must still be written as a file
// that reads back into an equal model.
TEST(MachineCodec, ACaptureLikeModelIsWrittenAsAFileTheReaderTakes) {
  Machine m;
  Drive drive;
  drive.letter = 'G';
  drive.descriptor = StorageDescriptorFields{11, "V", std::nullopt, "1", std::nullopt};
  drive.device = "disk2";
  m.sections.drives.push_back(drive);
  Device device;
  ScsiRule rule;
  rule.cdb = {0x12, 0, 0, 0, 0x24, 0};
  rule.answer.kind = Answer::Kind::kData;
  // The 600 zero bytes carry a single 0x55 at offset 512, so the data is mostly one long run of
  // zeros.
  rule.answer.data.assign(600, 0);
  rule.answer.data[512] = 0x55;
  device.scsi.push_back(rule);
  m.sections.devices["disk2"] = device;
  m.sections.os = OsRecord{};  // both version queries fail
  const std::string text = WriteMachine(m);
  EXPECT_TRUE(ReadMachine(text, "capture.json") == m) << text;
  // Long runs of zeros are left out of the written block.
  EXPECT_NE(text.find("\"512\": \"55\""), std::string::npos) << text;
  // An empty OsRecord is written as an empty object.
  EXPECT_NE(text.find("\"os\": {}"), std::string::npos) << text;
}

}  // namespace
}  // namespace zentrova::platform::sim
