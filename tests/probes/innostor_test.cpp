// The Innostor probe: the three controller families with their program
// images, which are sent only when the user supplied them, the model from
// the inquiry, the flash counts and the firmware version.

#include <gtest/gtest.h>

#include "core/text.h"
#include "platform/sim/sha256.h"
#include "probe_harness.h"

namespace zentrova::probes {
namespace {

using core::Format;
using testing::AllImages;
using testing::Emulator;
using testing::RunDevice;

// The opening command of this probe. InnostorTrace cuts the trace here, so every expected list
// starts with it, read as 128 bytes.
constexpr char kInqu[] = "FC 00 00 00 00 00 00 00 00 80 00 00 49 4E 51 55";
// Sent before each EXEC. The tests show it read as 13 bytes, or as 0 in the emulator's kIs902c
// run.
constexpr char kTepf0[] = "FC 03 00 00 00 00 00 00 00 00 00 00 54 45 50 46";
// Differs from kTepf0 only in byte 11 and appears only in the closing sequence.
constexpr char kTepf1[] = "FC 03 00 00 00 00 00 00 00 00 00 01 54 45 50 46";
// The EXEC used by the kIs902c and kIs902e sequences, sending 8192 or 16384 bytes.
constexpr char kExec20[] = "FC 02 00 00 00 00 00 00 20 00 00 00 45 58 45 43";
// The EXEC of the kIs916 sequence, sending 16384 bytes.
constexpr char kExec40[] = "FC 02 00 00 00 00 00 00 40 00 00 00 45 58 45 43";
// The NAND read after the kIs902c EXEC, 512 bytes. Its answer supplies the chip byte and the flash
// IDs for the counts.
constexpr char kNand8[] = "FC 04 01 02 00 00 00 00 02 00 08 05 4E 41 4E 44";
// The NAND read of the kIs916 and kIs902e sequences.
constexpr char kNand4[] = "FC 04 01 02 00 00 00 00 02 00 04 05 4E 41 4E 44";
// Read with the transfer length in the closing sequence, and sent with no data ("none", 0) in the
// kIs902e sequence.
constexpr char kLedc[] = "FC 06 00 01 00 00 00 00 00 00 00 00 4C 45 44 43";
// The firmware read, 16 bytes. It is the last command in every expected trace, even when no image
// is sent.
constexpr char kNftl[] = "FC 04 FE 00 00 00 00 00 00 06 00 00 4E 46 54 4C";
// Read capacity and the one-block read after it appear twice in Closing, with fixed lengths 8 and
// 512.
constexpr char kReadCapacity[] = "25 00 00 00 00 00 00 00 00 00";
constexpr char kRead[] = "28 00 00 00 00 00 00 00 01 00";
constexpr char kStart[] = "1B 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00";

const testing::RowSetup kIds{.vid = "1E3D", .pid = "6025"};

using testing::Line;

// The trace from the Innostor condition code on.
std::vector<std::string> InnostorTrace(const testing::ProbeRun& run) {
  // Entries before the first kInqu are dropped. If kInqu was never sent the result is empty, so
  // comparisons fail instead of matching by chance.
  for (std::size_t i = 0; i < run.trace.size(); ++i) {
    if (run.trace[i].starts_with(kInqu)) return {run.trace.begin() + i, run.trace.end()};
  }
  return {};
}

// The seven commands after the NAND read in the kIs916 and kIs902c sequences. LEDC, TEPF1 and
// START carry `transfer`, which in the tests equals the length of the TEPF0 read before them (13
// or 0).
std::vector<std::string> Closing(std::uint32_t transfer) {
  return {Line(kLedc, "in", transfer), Line(kTepf1, "in", transfer), Line(kReadCapacity, "in", 8),
          Line(kRead, "in", 512),      Line(kReadCapacity, "in", 8), Line(kRead, "in", 512),
          Line(kStart, "in", transfer)};
}

// Concatenates the parts in the order given, so expected traces can be written as a head,
// Closing(n) and a tail.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// What an EXEC sends: the image over an FF fill, `transfer` bytes.
std::string ExecPayloadSha(ImageKind kind, std::size_t transfer) {
  // AllImages() must hold `kind`, because Get's result is dereferenced. The image must also fit
  // within `transfer` bytes, because copy writes from the payload's start.
  const ImageSet images = AllImages();
  // Bytes beyond the image stay FF, so the hash covers the whole transfer, not just the image.
  std::vector<std::uint8_t> payload(transfer, 0xFF);
  const auto image = *images.Get(kind);
  std::copy(image.begin(), image.end(), payload.begin());
  return platform::sim::Sha256Hex(payload);
}

TEST(InnostorProbeTest, Is916RunsItsImageAndReadsTheFlashId) {
  const auto run = RunDevice(Emulator("innostor", R"({ "family": "IS916" })"), kIds, AllImages());
  EXPECT_EQ(run.row[core::ControllerVendor], "Innostor");
  EXPECT_EQ(run.row[core::ControllerModel], "IS916A-05");
  EXPECT_EQ(run.row[core::FlashId], "ADDE14A7");
  EXPECT_EQ(run.row[core::FlashCount1], "1");
  EXPECT_EQ(run.row[core::FlashCount2], "1");
  // The version is shown as dot-joined hex bytes; the worked cases are in FirmwareVersion.
  EXPECT_EQ(run.row[core::ControllerFirmware], "1.02.03.04");
  // The firmware message has no spaces around the arrow, unlike the other three, so the expected
  // text must keep that form.
  EXPECT_EQ(run.messages,
            (std::vector<std::string>{"On E:\\ found the controller -> Innostor",
                                      "On E:\\ found the controller model -> IS916A-05",
                                      "On E:\\ found the flash ID -> ADDE14A7",
                                      "On E:\\ found the controller firmware->1.02.03.04"}));
  EXPECT_EQ(InnostorTrace(run), Join({{Line(kInqu, "in", 128), Line(kTepf0, "in", 13),
                                       Line(kExec40, "out", 16384), Line(kNand4, "in", 512)},
                                      Closing(13),
                                      {Line(kNftl, "in", 16)}}));
  // The EXEC is the only outgoing command in this run, so the first kOut found is the one whose
  // payload is checked.
  const auto exec = std::find_if(run.commands.begin(), run.commands.end(), [](const auto& c) {
    return c.direction == platform::Direction::kOut;
  });
  ASSERT_NE(exec, run.commands.end());
  EXPECT_EQ(exec->payloadSha256, ExecPayloadSha(ImageKind::kIs916, 16384));
}

TEST(InnostorProbeTest, Is902cRunsItsImageAndCountsTheChips) {
  // chipByte 0x0B reappears as the model's "-0B" suffix.
  const auto run = RunDevice(Emulator("innostor", R"({ "family": "IS902C", "chipByte": "0x0B" })"),
                             kIds, AllImages());
  EXPECT_EQ(run.row[core::ControllerModel], "IS902-0B");
  EXPECT_EQ(run.row[core::FlashId], "ADDE14A7");
  EXPECT_EQ(run.row[core::FlashCount1], "1");
  EXPECT_EQ(run.row[core::FlashCount2], "1");
  // TEPF0 reads 0 bytes here, and Closing(0) carries that same 0 into LEDC, TEPF1 and START. The
  // EXEC sends 8192 bytes and the NAND read is kNand8.
  EXPECT_EQ(InnostorTrace(run), Join({{Line(kInqu, "in", 128), Line(kTepf0, "in", 0),
                                       Line(kExec20, "out", 8192), Line(kNand8, "in", 512)},
                                      Closing(0),
                                      {Line(kNftl, "in", 16)}}));
  const auto exec = std::find_if(run.commands.begin(), run.commands.end(), [](const auto& c) {
    return c.direction == platform::Direction::kOut;
  });
  ASSERT_NE(exec, run.commands.end());
  EXPECT_EQ(exec->payloadSha256, ExecPayloadSha(ImageKind::kIs902c, 8192));
}

// This sequence never reaches Closing and does not write flash counts, though it does read an ID.
TEST(InnostorProbeTest, Is902eSequenceReadsTheIdWithoutCounts) {
  const auto run = RunDevice(Emulator("innostor", R"({ "family": "IS902E" })"), kIds, AllImages());
  EXPECT_EQ(run.row[core::ControllerModel], "IS902E-05");
  EXPECT_EQ(run.row[core::FlashId], "ADDE14A7");
  EXPECT_EQ(run.row[core::FlashCount1], "");
  EXPECT_EQ(run.row[core::FlashCount2], "");
  // After the 16384-byte EXEC the inquiry is repeated before and after a data-less LEDC, and only
  // then comes the NAND read.
  EXPECT_EQ(InnostorTrace(run),
            (std::vector<std::string>{Line(kInqu, "in", 128), Line(kTepf0, "in", 13),
                                      Line(kExec20, "out", 16384), Line(kInqu, "in", 128),
                                      Line(kLedc, "none", 0), Line(kInqu, "in", 128),
                                      Line(kNand4, "in", 512), Line(kNftl, "in", 16)}));
}

// Without the user's images no program reaches the controller: each
// family's sequence is left out as if its EXEC had failed first.
TEST(InnostorProbeTest, WithoutImagesNoProgramIsSent) {
  // With an empty ImageSet each family skips straight from the inquiry to the firmware read. The
  // model and firmware still come through, but no flash ID does.
  for (const char* family : {"IS902C", "IS916", "IS902E"}) {
    SCOPED_TRACE(family);
    const auto run =
        RunDevice(Emulator("innostor", Format(R"({ "family": "%s" })", family)), kIds, ImageSet{});
    EXPECT_EQ(InnostorTrace(run),
              (std::vector<std::string>{Line(kInqu, "in", 128), Line(kNftl, "in", 16)}));
    EXPECT_NE(run.row[core::ControllerModel], "");
    EXPECT_EQ(run.row[core::FlashId], "");
    EXPECT_EQ(run.row[core::ControllerFirmware], "1.02.03.04");
    // No flash ID is found, so there is no fourth message.
    EXPECT_EQ(run.messages.size(), 3u);  // controller, model, firmware
  }
}

// With only the IS902E image, an IS916 device gets the IS902E sequence,
// whose program it does not take; its NAND command answers nothing.
TEST(InnostorProbeTest, MissingFamilyImageFallsThroughToTheIs902eSequence) {
  ImageSet images;
  // Only the kIs902e image is supplied, so the kIs916 sequence cannot run and the kIs902e one is
  // taken instead.
  images.Accept(ImageKind::kIs902e, testing::MadeUpImage(ImageKind::kIs902e));
  const auto run = RunDevice(Emulator("innostor", R"({ "family": "IS916" })"), kIds, images);
  const auto trace = InnostorTrace(run);
  // Eight entries, the same length as the full kIs902e trace above; trace[2] is its 16384-byte
  // EXEC.
  ASSERT_EQ(trace.size(), 8u);
  EXPECT_EQ(trace[2], Line(kExec20, "out", 16384));
  // The NAND read answers nothing, so the ID is read from a zero buffer and gives eight zeros.
  EXPECT_EQ(run.row[core::FlashId], "00000000");
}

// The first rule answers kInqu with `inquiry`. A non-empty `more` adds further rules after a
// comma.
std::string Device(const std::string& inquiry, const std::string& more = "") {
  return Format(R"({ "scsi": [ { "cdb": "%s", "data": %s }%s%s ] })", kInqu, inquiry.c_str(),
                more.empty() ? "" : ", ", more.c_str());
}

// Byte 0 gives the model suffix "-05". The tests below show this inquiry taking the kIs902c path,
// whose first EXEC sends 8192 bytes.
const std::string kIs902c =
    R"({ "size": 128, "at": { "0": "05", "22": "1A" }, "ascii": { "8": "Innostor IS902" } })";

TEST(InnostorProbeTest, FailedIs902cExecRunsTheIs902eSequence) {
  // The 8192-byte EXEC fails, so the probe falls back to the kIs902e sequence, whose NAND answer
  // holds the ID at offset 11.
  const std::string more = Format(
      R"({ "cdb": "%s", "transfer": 8192, "fail": true },
         { "cdb": "%s", "data": { "size": 512, "at": { "11": "98 DE 95 32" } } })",
      kExec20, kNand4);
  const auto run = RunDevice(Device(kIs902c, more), kIds, AllImages());
  EXPECT_EQ(run.row[core::ControllerModel], "IS902-05");
  EXPECT_EQ(run.row[core::FlashId], "98DE9532");
  const auto trace = InnostorTrace(run);
  // Ten entries: the inquiry, TEPF0 and the failed EXEC, then the seven entries of the kIs902e
  // sequence after its first inquiry.
  ASSERT_EQ(trace.size(), 10u);
  EXPECT_EQ(trace[2], Line(kExec20, "out", 8192) + " fail");
  EXPECT_EQ(trace[3], Line(kTepf0, "in", 13));
  EXPECT_EQ(trace[4], Line(kExec20, "out", 16384));
}

TEST(InnostorProbeTest, Is902cCounts) {
  struct Case {
    const char* chips;
    const char* count1;
    const char* count2;
  };
  // The flash ID occurs four times past position 0.
  for (const Case& c : {Case{"01", "1", "2"}, Case{"02", "2", "1"}, Case{"03", "3", ""}}) {
    const std::string nand = Format(
        R"({ "cdb": "%s", "data": { "size": 512, "at": { "0": "%s", "19": "98 DE 95 32", "40": "98 DE 95 32", "60": "98 DE 95 32", "80": "98 DE 95 32" } } })",
        kNand8, c.chips);
    const auto run = RunDevice(Device(kIs902c, nand), kIds, AllImages());
    EXPECT_EQ(run.row[core::FlashId], "98DE9532") << c.chips;
    EXPECT_EQ(run.row[core::FlashCount1], c.count1) << c.chips;
    EXPECT_EQ(run.row[core::FlashCount2], c.count2) << c.chips;
  }
}

TEST(InnostorProbeTest, SignatureAndModelFromTheInquiry) {
  struct Case {
    const char* inquiry;
    const char* vendor;
    const char* model;
  };
  // Offset 8 is where the signature is found when the bytes before it are zero. The model is the
  // name after the signature, a dash, and byte 0 in hex.
  const Case cases[] = {
      {R"({ "size": 128, "ascii": { "0": "Innostor IS916A" } })", "", ""},
      {R"({ "size": 128, "at": { "0": "05" }, "ascii": { "8": "Innostor IS916A" } })", "Innostor",
       "IS916A-05"},
      // Zero bytes before the signature shift it but do not hide it.
      {R"({ "size": 128, "at": { "0": "05" }, "ascii": { "20": "Innostor IS916*" } })", "Innostor",
       "IS916-05"},
      {R"({ "size": 128, "at": { "0": "07" }, "ascii": { "8": "Innostor IS903B" } })", "Innostor",
       "IS903B-07"},
      // A zero byte in the five characters ends the name there.
      {R"({ "size": 128, "at": { "0": "05", "19": "00" }, "ascii": { "8": "Innostor IS" } })",
       "Innostor", "IS-05"},
  };
  for (const Case& c : cases) {
    const auto run = RunDevice(Device(c.inquiry), kIds, AllImages());
    EXPECT_EQ(run.row[core::ControllerVendor], c.vendor) << c.inquiry;
    EXPECT_EQ(run.row[core::ControllerModel], c.model) << c.inquiry;
  }
}

// A model without "916" that is no IS902C goes straight to the IS902E
// sequence.
TEST(InnostorProbeTest, OtherModelsGoStraightToTheIs902eSequence) {
  // This model matches neither special family, so the sequence opens with TEPF0 of 13 bytes and
  // the 16384-byte EXEC of the kIs902e path.
  const auto run = RunDevice(
      Device(R"({ "size": 128, "at": { "0": "07" }, "ascii": { "8": "Innostor IS903B" } })"), kIds,
      AllImages());
  const auto trace = InnostorTrace(run);
  ASSERT_GE(trace.size(), 3u);
  EXPECT_EQ(trace[1], Line(kTepf0, "in", 13));
  EXPECT_EQ(trace[2], Line(kExec20, "out", 16384));
}

TEST(InnostorProbeTest, FirmwareVersion) {
  for (const auto& [bytes, version] :
       {std::pair{"01 02 03 04", "1.02.03.04"}, std::pair{"1A 00 00 00", "1A.00.00.00"}}) {
    const auto run =
        RunDevice(Emulator("innostor", Format(R"({ "firmware": "%s" })", bytes)), kIds);
    EXPECT_EQ(run.row[core::ControllerFirmware], version);
  }
  // When only the firmware read fails, the firmware cell stays empty.
  const auto failed = RunDevice(Device(R"({ "size": 128, "ascii": { "8": "Innostor IS903B" } })",
                                       Format(R"({ "cdb": "%s", "fail": true })", kNftl)),
                                kIds);
  EXPECT_EQ(failed.row[core::ControllerFirmware], "");
}

}  // namespace
}  // namespace zentrova::probes
