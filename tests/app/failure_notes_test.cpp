// Failure reasons at the command line: the optional "reason" of the
// recorded commands and the notes on standard error that tell "run as
// root" from "this adapter refuses ATA pass-through".

#include "app/failure_notes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/run.h"
#include "support/scratch_dir.h"

namespace zentrova::app {
namespace {

using nlohmann::json;
using platform::FailureReason;
using platform::sim::CommandRecord;

// A SATA disk behind an adapter without ATA pass-through, and a USB flash
// disk whose vendor commands the system refuses.
constexpr const char* kMachine = R"({ "format": "zentrova-machine/1",
  "drives": [
    { "root": "D:\\", "driveType": 3, "descriptor": { "busType": 11, "product": "SATA DISK" },
      "deviceNumber": { "deviceType": 7, "deviceNumber": 3, "partitionNumber": 1 },
      "device": "sata" },
    { "root": "E:\\", "driveType": 2, "descriptor": { "busType": 7, "product": "Flash Disk" },
      "deviceNumber": { "deviceType": 7, "deviceNumber": 1, "partitionNumber": 1 },
      "device": "flash" } ],
  "devices": {
    "sata": { "failReason": "not-supported" },
    "flash": { "scsiDefault": "fail", "failReason": "needs-privilege" } } })";

// Writes kMachine to a scratch file and runs the command line on it offline with --json; the run
// must exit 0 even though every command sent to either drive fails.
TEST(FailureNotes, TraceCarriesTheReasonAndTheNotesTellRootFromAdapter) {
  testing::ScratchDir dir;
  const std::string machine = dir.File("machine.json");
  std::ofstream(machine) << kMachine;
  std::ostringstream out, err;
  ASSERT_EQ(RunZentrova({"--machine", machine, "--json", "--offline"}, out, err), 0) << err.str();

  // Each recorded command must fail. ATA commands must belong to D with reason not-supported and
  // every other kind to E with needs-privilege, and each kind must occur at least once.
  const json commands = json::parse(out.str())["commands"];
  std::size_t ata = 0, scsi = 0;
  for (const json& c : commands) {
    ASSERT_EQ(c["result"], "fail") << c.dump();
    if (c["kind"] == "ata") {
      ++ata;
      EXPECT_EQ(c["drive"], "D");
      EXPECT_EQ(c["reason"], "not-supported");
    } else {
      ++scsi;
      EXPECT_EQ(c["drive"], "E");
      EXPECT_EQ(c["reason"], "needs-privilege");
    }
  }
  EXPECT_GT(ata, 0u);
  EXPECT_GT(scsi, 0u);
  // Standard error must hold exactly these two notes, each prefixed with "zentrova: ", the adapter
  // note for D before the root note for E.
  EXPECT_EQ(
      err.str(),
      "zentrova: the adapter of D: refuses ATA pass-through: the disk's own details cannot "
      "be read through it\n"
      "zentrova: controller details need root: the system refused the commands to E: "
      "(CAP_SYS_RAWIO): run sudo zentrova, or Inspect as administrator in zentrova-gui, to read "
      "them\n");
}

TEST(FailureNotes, OneNotePerKindNamingEachDriveOnce) {
  // Builds a CommandRecord from drive, kind, success and optional reason, so the list below reads
  // one command per line.
  const auto record = [](char drive, CommandRecord::Kind kind, bool ok,
                         std::optional<FailureReason> reason) {
    CommandRecord r;
    r.drive = drive;
    r.kind = kind;
    r.ok = ok;
    r.reason = reason;
    return r;
  };
  using K = CommandRecord::Kind;
  // The twelve records cover duplicates, a missing reason, a success and each reason. The
  // privilege note names E once although E fails twice, and it takes in F's ATA record. G's two
  // not-supported records give a single adapter note. J's SCSI and K's ATA time-outs share one
  // note.
  const std::vector<CommandRecord> commands = {
      record('E', K::kScsi, false, FailureReason::kNeedsPrivilege),
      record('F', K::kScsi, false, std::nullopt),  // no reason: no note
      record('F', K::kAta, false, FailureReason::kNeedsPrivilege),
      record('E', K::kScsi, false, FailureReason::kNeedsPrivilege),
      record('G', K::kScsi, false, FailureReason::kNotSupported),  // a probe's vendor command
      record('G', K::kAta, false, FailureReason::kNotSupported),
      record('G', K::kScsi, false, FailureReason::kNoMedium),
      record('H', K::kAta, false, FailureReason::kDeviceGone),
      record('H', K::kAta, false, FailureReason::kIoError),  // in the trace only
      record('I', K::kScsi, true, std::nullopt),
      record('J', K::kScsi, false, FailureReason::kTimedOut),
      record('K', K::kAta, false, FailureReason::kTimedOut),
  };
  // Nothing comes from F's record without a reason, from I's successful command or from H's I/O
  // error, so only five notes remain.
  EXPECT_EQ(FailureNotes(commands),
            (std::vector<std::string>{
                "controller details need root: the system refused the commands to E:, F: "
                "(CAP_SYS_RAWIO): run sudo zentrova, or Inspect as administrator in zentrova-gui, "
                "to read them",
                "the adapter of G: refuses ATA pass-through: the disk's own details cannot be "
                "read through it",
                "G: has no medium",
                "H: went away during the scan",
                "no answer from J:, K: within the time-out, so the scan sent nothing more "
                "(plug the device in again, or try another port)",
            }));
  // An empty list of commands gives no notes at all.
  EXPECT_TRUE(FailureNotes({}).empty());
}

}  // namespace
}  // namespace zentrova::app
