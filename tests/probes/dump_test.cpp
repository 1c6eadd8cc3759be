// Command dumps when the dump switches ask for them: the heading forms
// that differ from the plain heading-and-bytes entry.

#include <gtest/gtest.h>

#include "core/text.h"
#include "probe_harness.h"
#include "probes/dump_categories.h"
#include "support/memory_files.h"

namespace zentrova::probes {
namespace {

using core::Format;
using testing::RunDevice;

const testing::RowSetup kIds{.vid = "1E3D", .pid = "6025"};

// Runs the device with the dumps of `category` on; the log file's text.
std::string DumpLog(const std::string& device, std::string_view category,
                    const ImageSet& images = ImageSet{}) {
  zentrova::testing::MemoryFiles files;
  RunDevice(device, kIds, images, [&](core::CoreState& state) {
    state.logFile = core::LogFile(files);
    state.switches.dumpSelection = true;
    state.switches.Select(*CategoryFromName(category));
  });
  return files.Content("Zentrova.dat");
}

// The hex values that follow `heading` in the log, up to the next heading.
std::size_t ValuesAfter(const std::string& log, const std::string& heading) {
  const std::size_t at = log.find(heading);
  if (at == std::string::npos) return 0;
  const std::size_t end = log.find("Exec ", at + heading.size());
  const std::string section = log.substr(at + heading.size(), end - at - heading.size());
  std::size_t values = 0;
  for (std::size_t i = 0; i + 2 < section.size(); ++i) {
    if (section[i + 2] == ' ' && std::isxdigit(section[i]) && std::isxdigit(section[i + 1]))
      ++values;
  }
  return values;
}

TEST(DumpTest, MicovConditionCodeDumpCoversTheWhole512ByteBlock) {
  const std::string device =
      R"({ "scsi": [ { "cdb": "D3 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
                       "data": { "size": 48, "at": { "4": "4D 49 43 56", "16": "3D 1E", "40": "25 60" } } },
                     { "cdb": "D6 00 90 08 00 00 01 00 00 00 00 00 00 00 00 00", "data": "98 00 DE 00" } ] })";
  const std::string log = DumpLog(device, "micov");
  EXPECT_EQ(ValuesAfter(log, "Exec Micov CMD for E:(GET CONDITION CODE)"), 512u);
  EXPECT_EQ(ValuesAfter(log, "Exec Micov CMD for E:(GET FC1)"), 4u);  // what FC1 returned
  EXPECT_EQ(ValuesAfter(log, "Exec Micov CMD for E:(GET FC2)"), 0u);
}

// A probe's commands dump under its own maker's category only.
TEST(DumpTest, OtherMakersCategoriesDumpNothingOfTheRunningProbe) {
  const std::string device =
      R"({ "scsi": [ { "cdb": "D3 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
                       "data": { "size": 48, "at": { "4": "4D 49 43 56", "16": "3D 1E", "40": "25 60" } } } ] })";
  for (std::string_view other : {"ata", "dm8261", "innostor"}) {
    EXPECT_EQ(DumpLog(device, other).find("Micov"), std::string::npos) << other;
  }
}

// The Innostor condition code writes its heading before the request; a
// failed request leaves the heading alone.
TEST(DumpTest, InnostorHeadingStandsEvenWhenTheConditionCodeFails) {
  const std::string log = DumpLog(R"({ "scsiDefault": "fail" })", "innostor");
  EXPECT_NE(log.find("Exec Innostor CMD for E:(GET CONDITION CODE)"), std::string::npos);
  EXPECT_EQ(ValuesAfter(log, "Exec Innostor CMD for E:(GET CONDITION CODE)"), 0u);
}

// SSS and Chipsbank dump their condition code as two entries: the heading
// by itself, then the bytes; each entry ends with its own line break.
TEST(DumpTest, TwoEntryHeadings) {
  const std::string sss = DumpLog(
      R"({ "scsi": [ { "cdb": "12 00 00 00 38 00 00 00 00 00 00 00 00 00 00 00", "data": "41 42" } ] })",
      "sss");
  const std::string heading = "Exec SSS CMD for E:(GET CONDITION CODE)";
  // Text mode: the heading's CR LF is stored CR CR LF, then the entry's own
  // line break, then the bytes entry.
  EXPECT_NE(sss.find(heading + "\r\r\n\r\n\r\r\n41 42 \r\n"), std::string::npos) << sss;

  const std::string skymedi = DumpLog(
      R"({ "scsi": [ { "cdb": "C0 00 00 86 00 00 00 00 00 00", "data": "41 42" } ] })", "skymedi");
  EXPECT_NE(skymedi.find("Exec Skymedi CMD for E:(GET CONDITION CODE)\r\r\n\r\r\n41 42 \r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace zentrova::probes
