/*
 * Runs the controller probe cascade against a simulated machine built from JSON text and collects
 * what the tests compare. RunCascade wraps a rule array in a device object. RunDevice places that
 * device under drive E: with a fixed clock, seeds row E of the drive table from RowSetup, runs
 * RunControllerProbes over a transport opened on the volume, and then copies out the row, the
 * status log and its split messages, the diagnostics, the found flag, and the command records as
 * CDB texts and trace lines. MadeUpImage and AllImages build program images of the exact size,
 * whose known head and tail bytes are placed over a seeded fill.
 */
#include "probe_harness.h"

#include <algorithm>

#include "core/text.h"
#include "probes/cascade.h"
#include "support/machine.h"

namespace zentrova::probes::testing {

namespace {

// Matches the length of the stamp made from the fixed clock in RunDevice; SplitMessages assumes
// every message starts with a stamp of this length.
constexpr std::size_t kStampLength = 22;  // "[2012-09-20 15:56:02] "
// Ends each status message; SplitMessages splits on it.
constexpr std::string_view kSeparator = ";\r\n\r\n";

// Cuts the log at each separator and drops the stamp. An empty log gives no messages.
std::vector<std::string> SplitMessages(const std::string& log) {
  std::vector<std::string> messages;
  std::size_t at = 0;
  while (at < log.size()) {
    const std::size_t end = log.find(kSeparator, at);
    // Text after the last separator is not a complete message and is dropped.
    if (end == std::string::npos) break;
    // For a message "<stamp>X;\r\n\r\n" starting at 0, end is 23 and this takes 1 character from
    // offset 22, that is "X".
    messages.push_back(log.substr(at + kStampLength, end - at - kStampLength));
    at = end + kSeparator.size();
  }
  return messages;
}

}  // namespace

ProbeRun RunCascade(const std::string& scsiRules, const std::string& vid, const std::string& pid,
                    const std::string& extraDevice) {
  // With extraDevice "\"scsiDefault\": \"fail\"" and rules "[]", this gives { "scsiDefault":
  // "fail", "scsi": [] }; an empty extraDevice adds no stray comma.
  const std::string device =
      "{ " + (extraDevice.empty() ? "" : extraDevice + ",") + R"( "scsi": )" + scsiRules + " }";
  return RunDevice(device, {.vid = vid, .pid = pid});
}

ProbeRun RunDevice(const std::string& deviceJson, const RowSetup& setup, const ImageSet& images,
                   const std::function<void(core::CoreState&)>& prepare) {
  // The fixed clock keeps every stamp identical across runs, and the root "E:\\" is the drive that
  // messages name as "On E:\".
  const std::string text = R"({
    "format": "zentrova-machine/1",
    "clock": "2012-09-20 15:56:02",
    "drives": [ { "root": "E:\\", "descriptor": { "busType": 7 }, "device": "disk" } ],
    "devices": { "disk": )" +
                           deviceJson +
                           R"( }
  })";
  auto machine =
      platform::sim::SimMachine::FromText(text, "probe-test.json", zentrova::testing::Emulators());
  core::CoreState state;
  std::string diagnostics;
  // Lines are appended with nothing between them, so tests compare the diagnostics as one
  // concatenated text.
  state.diagnostics.SetWriter([&](std::string_view line) { diagnostics += line; });
  // prepare runs before row E is seeded and before the current index is set, so anything it writes
  // to row E's seeded fields, or to the current index, is overwritten below.
  if (prepare) prepare(state);
  const std::size_t row = core::DriveTable::IndexOf('E');
  state.table.setCurrentIndex(row);
  core::Row& r = state.table.current();
  r[core::DriveLetter] = "E";
  r[core::VidText] = setup.vid;
  r[core::PidText] = setup.pid;
  r[core::SerialNumber] = setup.serial;
  r[core::ProductString] = setup.product;
  r[core::RevisionString] = setup.revision;
  r[core::VendorString] = setup.vendor;
  r[core::DeviceClass] = setup.deviceClass;

  core::Transport transport(*machine);
  // Opens the volume of drive E read/write; the transport sends every probe command through this
  // handle.
  transport.SetHandle(machine->Open("\\\\.\\E:", platform::Access::kReadWrite));
  RunControllerProbes(state, *machine, transport, images);

  ProbeRun run;
  // Copied after the probes have run, so it holds what they wrote into row E.
  run.row = state.table.row(row);
  run.statusLog = state.statusLog.text();
  run.messages = SplitMessages(run.statusLog);
  run.diagnostics = diagnostics;
  run.found = state.found;
  run.commands = machine->Commands();
  run.table = state.table;
  // One CDB text and one trace line for each recorded command, in the order sent; a failed command
  // gets " fail" at the end of its trace line only.
  for (const auto& record : run.commands) {
    run.cdbs.push_back(core::SpacedHex(record.cdb));
    run.trace.push_back(Line(run.cdbs.back(),
                             std::string(platform::DirectionText(record.direction)),
                             record.transfer) +
                        (record.ok ? "" : " fail"));
  }
  return run;
}

std::string Emulator(const std::string& name, const std::string& params, const std::string& rules) {
  return R"({ "responder": ")" + name + R"(", "params": )" + params + R"(, "scsi": )" + rules +
         " }";
}

std::string Line(const std::string& cdb, const std::string& direction, std::uint32_t transfer) {
  return cdb + " " + direction + " " + std::to_string(transfer);
}

// Fills each byte with seed + 7 * i, truncated to 8 bits (with seed 0x5A: 0x5A, 0x61, 0x68, ...),
// then overwrites the start with the profile's head and the end with its tail. The result depends
// only on kind and seed, so two calls compare equal. The profile size must be at least the head
// and tail lengths.
std::vector<std::uint8_t> MadeUpImage(ImageKind kind, std::uint8_t seed) {
  const ImageProfile& profile = ProfileOf(kind);
  std::vector<std::uint8_t> image(profile.size);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(seed + i * 7);
  std::copy(profile.head.begin(), profile.head.end(), image.begin());
  std::copy(profile.tail.begin(), profile.tail.end(),
            image.end() - static_cast<long>(profile.tail.size()));
  return image;
}

ImageSet AllImages() {
  ImageSet images;
  for (ImageKind kind :
       {ImageKind::kSss, ImageKind::kIs902c, ImageKind::kIs916, ImageKind::kIs902e}) {
    // The result of Accept is ignored here; the made-up images carry the known bytes, which the
    // loading tests check.
    images.Accept(kind, MadeUpImage(kind));
  }
  return images;
}

}  // namespace zentrova::probes::testing
