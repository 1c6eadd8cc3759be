// The capacity probe against simulated counterfeit sticks: its verdict,
// the usable size it finds, and every block back as it was afterwards.

#include "capacity/capacity_probe.h"

#include <gtest/gtest.h>

#include "capacity/interrupted_run.h"
#include "probe_fixture.h"

namespace zentrova::capacity {
namespace {

using testing::KillableDevice;
using testing::Killed;
using testing::KillSwitch;
using testing::MemoryJournal;
using testing::StickMachine;

// Sizes are in bytes: kMiB is 1048576, so the wrap points below can be checked by hand, e.g.
// 268435456 is 256 * kMiB.
constexpr std::uint64_t kMiB = 1 << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr std::uint64_t kKey = 0x5A17C0DE5EEDull;

// One counterfeit case holds the size the stick claims, its medium JSON for the simulator, the
// name VerdictName must return and the usable bytes the probe must report.
struct Fake {
  const char* name;
  std::uint64_t claimed;
  std::string medium;  // JSON
  const char* verdict;
  std::uint64_t usable;
};

// 4 KiB blocks keep the simulated stick small; the 512-byte ones show
// that sizes are found to the logical block.
std::string Medium(const std::string& keys, int blockBytes = 4096) {
  // Medium(R"("wrapBytes": 1048576)") gives { "blockBytes": 4096, "wrapBytes": 1048576 }, and
  // empty keys give only the block size, with no stray comma.
  return R"({ "blockBytes": )" + std::to_string(blockBytes) + (keys.empty() ? "" : ", " + keys) +
         " }";
}

class Fakes : public ::testing::TestWithParam<Fake> {};

// A whole probe runs with an 8 MiB flush limit. The test then checks the verdict and usable size,
// that restoring succeeded, that the journal is gone and that no block differs from before.
TEST_P(Fakes, FindsTheVerdictAndUsableSizeAndPutsEveryBlockBack) {
  const Fake& fake = GetParam();
  auto machine = StickMachine(fake.claimed, fake.medium);
  auto opened = machine->Disks().OpenForWriting(testing::kStick);
  ASSERT_TRUE(opened.device) << opened.message;
  MemoryJournal journal;
  ProbeSettings settings;
  settings.key = kKey;
  settings.maxFlushBytes = 8 * kMiB;
  const ProbeReport report = VerifyDisk(*opened.device, journal, opened.identity, settings);

  ASSERT_TRUE(report.finished) << report.error;
  EXPECT_STREQ(VerdictName(report.result.verdict), fake.verdict);
  EXPECT_EQ(report.result.usableBytes, fake.usable);
  EXPECT_TRUE(report.restore.ok());
  EXPECT_FALSE(journal.Load()) << "the journal is removed once the blocks are proven";
  // The medium's cache is flushed before comparing, so blocks held only in the simulated cache are
  // compared too.
  auto medium = machine->Medium(1);
  medium->FlushCache();
  EXPECT_EQ(medium->ChangedBlocks(), std::vector<std::uint64_t>{});
  // Within the minute at 10 MB/s (the medium's default speed).
  EXPECT_LT(report.verdictMicroseconds, 60'000'000u);
  EXPECT_GT(report.tally.bytesWritten, 0u);
}

// odd_wrap's 314573312 is 300 MiB plus one 512-byte block, and limbo's 629146112 is 600 MiB plus
// one, so both are found to the block. The 4 MiB caches are below the 8 MiB flush. The lambda
// names each instance after Fake::name.
INSTANTIATE_TEST_SUITE_P(
    Sticks, Fakes,
    ::testing::Values(
        Fake{"genuine", kGiB, Medium(""), "genuine", kGiB},
        Fake{"power_of_two_wrap", kGiB, Medium(R"("wrapBytes": 268435456)"), "wrap-around",
             256 * kMiB},
        Fake{"three_quarter_wrap", kGiB, Medium(R"("wrapBytes": 805306368)"), "wrap-around",
             768 * kMiB},
        Fake{"odd_wrap", kGiB, Medium(R"("wrapBytes": 314573312)", 512), "wrap-around", 314573312},
        Fake{"wrap_inside_the_dense_run", 256 * kMiB, Medium(R"("wrapBytes": 1048576)"),
             "wrap-around", kMiB},
        Fake{"limbo", kGiB, Medium(R"("limboFromBytes": 629146112)", 512), "limbo", 629146112},
        Fake{"cache_hiding_a_wrap", kGiB,
             Medium(R"("wrapBytes": 268435456, "cacheBytes": 4194304)"), "wrap-around", 256 * kMiB},
        Fake{"cache_hiding_limbo", kGiB,
             Medium(R"("limboFromBytes": 629145600, "cacheBytes": 4194304)"), "limbo", 629145600},
        Fake{"damaged", kGiB, Medium(R"("damagedBlocks": [1000])"), "damaged", kGiB}),
    [](const auto& info) { return std::string(info.param.name); });

// With damaged blocks 1000 and 1500 of 512 bytes, only the lower one is reported, at offset
// 512000, with the first 16 bytes of the medium's Pattern(1000).
TEST(CapacityProbe, NamesTheFirstDamagedBlockAndWhatItHeld) {
  auto machine = StickMachine(kGiB, Medium(R"("damagedBlocks": [1000, 1500])", 512));
  auto opened = machine->Disks().OpenForWriting(testing::kStick);
  MemoryJournal journal;
  ProbeSettings settings;
  settings.key = kKey;
  settings.maxFlushBytes = 0;
  const ProbeReport report = VerifyDisk(*opened.device, journal, opened.identity, settings);
  ASSERT_TRUE(report.result.firstFailure);
  EXPECT_EQ(report.result.firstFailure->offset, 1000u * 512);
  const auto pattern = machine->Medium(1)->Pattern(1000);
  EXPECT_EQ(report.result.firstFailure->head,
            std::vector<std::uint8_t>(pattern.begin(), pattern.begin() + 16));
}

// The 16 MiB cache is twice the 8 MiB flush, so the wrap at 256 MiB stays hidden and the verdict
// is genuine. flushBytes reports the 8 MiB used, and the blocks are still restored.
TEST(CapacityProbe, ACacheLargerThanTheFlushHidesTheFakeAndTheReportSaysHowLarge) {
  auto machine = StickMachine(kGiB, Medium(R"("wrapBytes": 268435456, "cacheBytes": 16777216)"));
  auto opened = machine->Disks().OpenForWriting(testing::kStick);
  MemoryJournal journal;
  ProbeSettings settings;
  settings.key = kKey;
  settings.maxFlushBytes = 8 * kMiB;
  const ProbeReport report = VerifyDisk(*opened.device, journal, opened.identity, settings);
  EXPECT_EQ(report.result.verdict, Verdict::kGenuine);
  EXPECT_EQ(report.flushBytes, 8 * kMiB);
  auto medium = machine->Medium(1);
  medium->FlushCache();
  EXPECT_EQ(medium->ChangedBlocks(), std::vector<std::uint64_t>{});
}

// Kills a run at every one of its steps (each device request and each
// journal append, which is left half written), then lets the next run
// restore from the journal: every original byte must be back.
TEST(CapacityProbe, AKillAtAnyStepLosesNothing) {
  // The stick is small: 8 MiB claimed, a wrap at 3 MiB (3145728), a 64 KiB cache and a 1 MiB
  // flush.
  const std::uint64_t claimed = 8 * kMiB;
  const std::string medium = R"({ "blockBytes": 4096, "wrapBytes": 3145728, "cacheBytes": 65536 })";
  ProbeSettings settings;
  settings.key = kKey;
  settings.maxFlushBytes = kMiB;

  // The first run has killAt 0, which never kills, and only counts steps. Device and journal share
  // the one switch, so device requests and appends are numbered together.
  KillSwitch counter;
  {
    auto machine = StickMachine(claimed, medium);
    auto opened = machine->Disks().OpenForWriting(testing::kStick);
    KillableDevice device(*opened.device, counter);
    MemoryJournal journal(&counter);
    VerifyDisk(device, journal, opened.identity, settings);
  }
  const std::uint64_t steps = counter.steps;
  ASSERT_GT(steps, 30u);

  // Each pass starts from a fresh machine and kills at step k, covering every step the counting
  // run took.
  for (std::uint64_t k = 1; k <= steps; ++k) {
    SCOPED_TRACE("killed at step " + std::to_string(k) + " of " + std::to_string(steps));
    auto machine = StickMachine(claimed, medium);
    auto opened = machine->Disks().OpenForWriting(testing::kStick);
    // steps starts at 0 and killAt is k, so Step returns true on exactly the k-th request or
    // append.
    KillSwitch kill{0, k};
    MemoryJournal journal(&kill);
    {
      KillableDevice device(*opened.device, kill);
      EXPECT_THROW(VerifyDisk(device, journal, opened.identity, settings), Killed);
    }
    // Disarm detaches the switch, so recovery's own journal calls are neither counted nor killed.
    // Any half-written append stays in the text.
    journal.Disarm();
    Tally tally;
    CountedDisk disk(*opened.device, tally);
    const Recovery recovery = RecoverInterruptedRun(disk, journal, opened.identity);
    // Whatever step was killed, recovery must not end as kUnproven or kOtherDisk, and it must
    // remove the journal.
    EXPECT_NE(recovery.kind, Recovery::Kind::kUnproven);
    EXPECT_NE(recovery.kind, Recovery::Kind::kOtherDisk);
    EXPECT_FALSE(journal.Load());
    auto stick = machine->Medium(1);
    stick->FlushCache();
    ASSERT_EQ(stick->ChangedBlocks(), std::vector<std::uint64_t>{});
  }
}

TEST(CapacityProbe, AStopOnRequestEndsWithoutAVerdictAndPutsEveryBlockBack) {
  auto machine = StickMachine(kGiB, Medium(R"("wrapBytes": 268435456)"));
  auto opened = machine->Disks().OpenForWriting(testing::kStick);
  MemoryJournal journal;
  ProbeSettings settings;
  settings.key = kKey;
  int asked = 0;
  // The first stop check answers false and every later one true, so the probe writes something
  // before stopping.
  settings.stopRequested = [&asked] { return ++asked > 1; };
  const ProbeReport report = VerifyDisk(*opened.device, journal, opened.identity, settings);
  EXPECT_FALSE(report.finished);
  EXPECT_EQ(report.error, "stopped on request");
  EXPECT_GT(report.tally.bytesWritten, 0u);
  EXPECT_TRUE(report.restore.ok());
  EXPECT_FALSE(journal.Load());
  auto medium = machine->Medium(1);
  medium->FlushCache();
  EXPECT_EQ(medium->ChangedBlocks(), std::vector<std::uint64_t>{});
}

// The journal's header has another serial and holds one 512-byte original of 0xEE at offset 0.
// Recovery must report kOtherDisk, write zero bytes and keep the journal.
TEST(CapacityProbe, AJournalOfAnotherDiskIsLeftAlone) {
  auto machine = StickMachine(32 * kMiB, Medium(""));
  auto opened = machine->Disks().OpenForWriting(testing::kStick);
  MemoryJournal journal;
  platform::DiskIdentity other = opened.identity;
  other.serial = "SOMEONE-ELSE";
  journal.Append(EncodeHeader({other, 512, kKey}));
  journal.Append(EncodeOriginal(0, std::vector<std::uint8_t>(512, 0xEE)));
  Tally tally;
  CountedDisk disk(*opened.device, tally);
  const Recovery recovery = RecoverInterruptedRun(disk, journal, opened.identity);
  EXPECT_EQ(recovery.kind, Recovery::Kind::kOtherDisk);
  EXPECT_EQ(tally.bytesWritten, 0u);
  EXPECT_TRUE(journal.Load());
}

}  // namespace
}  // namespace zentrova::capacity
