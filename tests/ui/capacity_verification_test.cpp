// The capacity verification from the dialog, on simulated sticks: the
// label beside a removable disk's report, the question before anything is
// written, the report in the pane with every block put back, the refusals,
// and a dialog closed in the middle of a run.

#include <gtest/gtest.h>

#include <functional>
#include <future>

#include "capacity/restore_journal.h"
#include "dialog_harness.h"

namespace zentrova::ui {
namespace {

constexpr std::uint64_t kClaimed = 16ull << 20;
constexpr std::uint32_t kBlock = 4096;

struct Stick {
  int busType = 7;
  int driveType = 2;
  std::string fileSystem;                            // empty: nothing mounted
  std::string medium = R"({ "blockBytes": 4096 })";  // empty: no medium
};

std::string MachineOf(const Stick& s) {
  const std::string fs = s.fileSystem.empty() ? "" : R"("fileSystem": ")" + s.fileSystem + "\", ";
  const std::string medium = s.medium.empty() ? "" : R"(, "medium": )" + s.medium;
  return R"({ "drives": [ { "root": "E:\\", "driveType": )" + std::to_string(s.driveType) + ", " +
         fs + R"("descriptor": { "busType": )" + std::to_string(s.busType) +
         R"(, "vendor": "Generic", "product": "Flash Disk", "serial": "0123456789AB" },
        "deviceNumber": { "deviceType": 7, "deviceNumber": 1, "partitionNumber": 0 } } ],
      "physicalDrives": { "1": { "lengthBytes": )" +
         std::to_string(kClaimed) + medium + " } } }";
}

// A journal in memory; `onAppend` sees each append (its number from 1)
// before it is kept.
class MemoryJournal final : public capacity::JournalStore {
 public:
  std::optional<std::string> Load() override { return text; }
  bool Append(std::string_view bytes) override {
    if (onAppend) onAppend(++appends);
    text = text.value_or("") + std::string(bytes);
    return true;
  }
  bool Remove() override {
    text.reset();
    return true;
  }
  std::string Where() const override { return "/data/capacity-journal.bin"; }

  std::optional<std::string> text;
  int appends = 0;
  std::function<void(int)> onAppend;
};

// The sim machine's disks; E: lies on physical drive 1. Hands out one
// journal that outlives the runs, so a test reads what they left.
class SimDisks final : public CapacityAccess {
 public:
  platform::BlockDevices& Disks() override { return machine->Disks(); }
  std::optional<std::string> DiskOf(char letter) override {
    if (letter != 'E') return std::nullopt;
    return "\\\\.\\PHYSICALDRIVE1";
  }
  JournalOpening OpenJournal(const platform::DiskIdentity&) override {
    struct Borrowed final : capacity::JournalStore {
      explicit Borrowed(MemoryJournal& j) : j(j) {}
      std::optional<std::string> Load() override { return j.Load(); }
      bool Append(std::string_view bytes) override { return j.Append(bytes); }
      bool Remove() override { return j.Remove(); }
      std::string Where() const override { return j.Where(); }
      MemoryJournal& j;
    };
    return {std::make_unique<Borrowed>(journal), {}};
  }

  platform::sim::SimMachine* machine = nullptr;
  MemoryJournal journal;
};

class CapacityVerification : public ::testing::Test {
 protected:
  void Open(const Stick& stick, bool withDisks = true) {
    h_ = std::make_unique<DialogHarness>(MachineOf(stick), withDisks ? &disks_ : nullptr);
    disks_.machine = h_->machine.get();
    h_->GoOffline();
    h_->Start();
  }
  // Clicks the label; the question's number, when one was asked.
  std::optional<int> Click() {
    h_->dialog->ClickLabel(kVerifyLabel);
    h_->Wait();
    return h_->screen.TakeOpenQuestion();
  }
  void Answer(int question, bool yes) {
    h_->dialog->AnswerQuestion(question, yes);
    h_->Wait();
  }
  std::shared_ptr<platform::sim::SimulatedMedium> Medium() { return h_->machine->Medium(1); }

  SimDisks disks_;
  std::unique_ptr<DialogHarness> h_;
};

TEST_F(CapacityVerification, TheLabelShowsOnlyBesideADiskThatCanBeVerified) {
  struct Case {
    const char* name;
    Stick stick;
    bool withDisks;
    bool shown;
  };
  const Case cases[] = {
      {"a USB stick", {}, true, true},
      {"a card", {.busType = 12, .driveType = 2}, true, true},
      {"a mounted stick (refused only once asked)", {.fileSystem = "FAT32"}, true, true},
      {"an internal disk", {.busType = 11, .driveType = 3}, true, false},
      {"a stick whose blocks the machine cannot reach", {.medium = ""}, true, false},
      {"a program that gives the dialog no disks", {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.stick, c.withDisks);
    const LabelRecord label = h_->screen.screen().labels.at(kVerifyLabel);
    EXPECT_EQ(label.visible, c.shown);
    EXPECT_EQ(label.text, c.shown ? "Verify capacity(E:)" : "");
  }
}

TEST_F(CapacityVerification, NothingIsWrittenWithoutAYesToTheLastQuestion) {
  Open({});
  const std::optional<int> first = Click();
  ASSERT_TRUE(first);
  const StepEffects asked = h_->screen.TakeEffects();
  ASSERT_EQ(asked.questions.size(), 1u);
  EXPECT_EQ(asked.questions[0].caption, "Verify capacity");
  for (const char* said : {"Verify the capacity of E: (\\\\.\\PHYSICALDRIVE1, Generic Flash Disk",
                           "/data/capacity-journal.bin", "put back", "about a minute"}) {
    EXPECT_NE(asked.questions[0].text.find(said), std::string::npos) << said;
  }
  Answer(*first, false);
  // A yes to a question that was answered, or that a newer one replaced.
  Answer(*first, true);
  const std::optional<int> second = Click();
  ASSERT_TRUE(second);
  Click();
  Answer(*second, true);

  EXPECT_EQ(Medium(), nullptr) << "the disk was opened for writing";
  EXPECT_FALSE(disks_.journal.text);
  EXPECT_EQ(h_->Pane().find("Capacity verification"), std::string::npos);
}

TEST_F(CapacityVerification, AYesShowsTheVerdictAndPutsEveryBlockBack) {
  struct Case {
    const char* name;
    std::string medium;
    bool interruptedBefore;
    std::string line;  // in the pane
  };
  const Case cases[] = {
      {"genuine", R"({ "blockBytes": 4096 })", false,
       "  Verdict      : genuine: every test block read back as it was written\r\n"},
      {"wrap-around", R"({ "blockBytes": 4096, "wrapBytes": 6291456 })", false,
       "  Verdict      : wrap-around: writes past 6291456 bytes land on earlier blocks\r\n"},
      {"an interrupted run first", R"({ "blockBytes": 4096 })", true,
       "  Earlier run  : interrupted; 1 blocks written back and read back as they were\r\n"},
  };
  const std::vector<std::uint8_t> saved(kBlock, 0xAB);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    disks_.journal.text.reset();
    if (c.interruptedBefore) {
      const platform::DiskIdentity disk{"\\\\.\\PHYSICALDRIVE1", "Generic Flash Disk",
                                        "0123456789AB", kClaimed};
      disks_.journal.text =
          capacity::EncodeHeader({disk, kBlock, 77}) + capacity::EncodeOriginal(2 * kBlock, saved);
    }
    Open({.medium = c.medium});
    const std::optional<int> question = Click();
    ASSERT_TRUE(question);
    h_->screen.TakeEffects();
    Answer(*question, true);

    EXPECT_NE(h_->Pane().find(c.line), std::string::npos) << h_->Pane();
    EXPECT_NE(h_->Pane().find("  Restore      : "), std::string::npos);
    EXPECT_TRUE(h_->screen.TakeEffects().messageBoxes.empty());
    EXPECT_FALSE(disks_.journal.text) << "the journal stays";
    EXPECT_TRUE(h_->screen.screen().progress.empty());
    std::shared_ptr<platform::sim::SimulatedMedium> medium = Medium();
    ASSERT_NE(medium, nullptr);
    medium->FlushCache();
    // Every block holds what it held before the run: its pattern, or the
    // original the interrupted run had saved.
    const std::vector<std::uint64_t> changed = medium->ChangedBlocks();
    if (c.interruptedBefore) {
      EXPECT_EQ(changed, std::vector<std::uint64_t>{2});
      EXPECT_EQ(medium->Stored(2), saved);
    } else {
      EXPECT_TRUE(changed.empty()) << changed.size() << " blocks changed";
    }
  }
}

TEST_F(CapacityVerification, ADiskThatMustNotBeWrittenIsRefusedWithTheReason) {
  struct Case {
    const char* name;
    Stick stick;
    std::string message;
  };
  const Case cases[] = {
      {"mounted",
       {.fileSystem = "FAT32"},
       "E: is mounted (FAT32): dismount it first (mountvol E: /P, as an administrator)\n\n"
       "Nothing was written."},
      {"internal",
       {.busType = 11, .driveType = 3},
       "E: is not a USB disk or a card Zentrova can verify."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.stick);
    const std::optional<int> question = Click();
    if (question) Answer(*question, true);
    const StepEffects effects = h_->screen.TakeEffects();
    ASSERT_EQ(effects.messageBoxes.size(), 1u);
    EXPECT_EQ(effects.messageBoxes[0].text, c.message);
    EXPECT_EQ(effects.messageBoxes[0].icon, MessageIcon::kWarning);
    EXPECT_EQ(Medium(), nullptr);
  }
}

// The user closes the dialog while test blocks are on the disk: the probe
// stops, every block goes back before the dialog's request ends, and the
// closed dialog shows nothing more.
TEST_F(CapacityVerification, ClosingTheDialogMidRunPutsEveryBlockBack) {
  Open({.medium = R"({ "blockBytes": 4096, "wrapBytes": 6291456 })"});
  std::promise<void> written;
  std::promise<void> closed;
  std::shared_future<void> closedSeen = closed.get_future().share();
  // The third append saves the originals of the second extent: the first
  // is on the disk by then.
  disks_.journal.onAppend = [&](int n) {
    if (n != 3) return;
    written.set_value();
    closedSeen.wait();
  };
  const std::optional<int> question = Click();
  ASSERT_TRUE(question);
  const std::string paneBefore = h_->Pane();
  h_->dialog->AnswerQuestion(*question, true);
  written.get_future().wait();
  EXPECT_FALSE(Medium()->ChangedBlocks().empty());
  h_->dialog->Close();
  closed.set_value();
  h_->dialog.reset();  // waits for the request to end

  const std::shared_ptr<platform::sim::SimulatedMedium> medium = Medium();
  medium->FlushCache();
  EXPECT_TRUE(medium->ChangedBlocks().empty());
  EXPECT_FALSE(disks_.journal.text) << "the journal stays";
  EXPECT_EQ(disks_.journal.appends, 3) << "the probe went on after the close";
  EXPECT_EQ(h_->Pane(), paneBefore);
}

}  // namespace
}  // namespace zentrova::ui
