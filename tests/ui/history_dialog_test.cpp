// The dialog and the health history: each disk kept once a scan, its
// report naming what got worse since the inspection kept before, and the
// "History" label that shows the plot.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "support/machine.h"
#include "ui/dialog.h"
#include "ui/screen_record.h"

namespace zentrova::ui {
namespace {

class NoWeb final : public platform::Web {
 public:
  platform::HttpResult HttpGet(const std::string&, const platform::HttpTimeouts&) override {
    return {false, {}, "no answer"};
  }
};

// The history in memory, with what it held before the run.
class MemoryHistory final : public HistoryAccess {
 public:
  std::optional<history::DiskReading> Record(const HistoryDisk& disk,
                                             const history::DiskReading& reading) override {
    auto& kept = kept_[disk.model + '/' + disk.serial];
    std::optional<history::DiskReading> before;
    if (!kept.empty()) before = kept.back();
    kept.push_back(reading);
    ++recorded;
    return before;
  }
  std::vector<history::DiskReading> Readings(const HistoryDisk& disk) override {
    return kept_[disk.model + '/' + disk.serial];
  }
  void Keep(const std::string& key, history::DiskReading reading) {
    kept_[key].push_back(std::move(reading));
  }
  int recorded = 0;

 private:
  std::map<std::string, std::vector<history::DiskReading>> kept_;
};

std::string DemoText() {
  std::ifstream in(std::string(ZENTROVA_SOURCE_DIR) + "/examples/demo-machine.json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(HistoryDialog, KeepsEachDiskOnceNamesWhatGotWorseAndPlotsIt) {
  auto machine = testing::MachineFromText(DemoText());
  AppState state;
  state.net.networkEnabled = false;
  NoWeb web;
  ScreenRecord screen;
  MemoryHistory history;
  history::DiskReading earlier{.time = "2026-11-02 08:00:00", .kind = "hard-disk"};
  earlier.Set(history::Measure::kReallocatedSectors, 0);
  history.Keep("WDC WD10EZEX-00BN5A0/WD-WCC4E1234567", earlier);
  Dialog dialog(state, *machine, web, screen, nullptr, &history);
  dialog.Start();
  dialog.WaitIdle();
  EXPECT_EQ(history.recorded, 7);  // the demo's disks with health readings

  dialog.SelectEntry("[D:\\]");
  dialog.WaitIdle();
  const Screen shown = screen.screen();
  EXPECT_NE(shown.pane.find("Since 2026-11-02: reallocated sectors 0 \xA1\xFA 8\r\n"),
            std::string::npos)
      << shown.pane;
  EXPECT_EQ(shown.labels.at(kHistoryLabel).text, "History(D:)");
  EXPECT_TRUE(shown.labels.at(kHistoryLabel).visible);
  screen.TakeEffects();
  dialog.ClickLabel(kHistoryLabel);
  dialog.WaitIdle();
  const std::vector<HistoryPlot> plots = screen.TakeEffects().plots;
  ASSERT_EQ(plots.size(), 1u);
  EXPECT_EQ(plots[0].title, "Health history of WDC WD10EZEX-00BN5A0");

  // A disk with one inspection kept has no plot to show.
  dialog.SelectEntry("[X:\\]");
  dialog.WaitIdle();
  EXPECT_FALSE(screen.screen().labels.at(kHistoryLabel).visible);
}

}  // namespace
}  // namespace zentrova::ui
