// The Qt dialog on the demo machine, without a display (offscreen): a
// selection shows its report, a link opens its address, a right click
// copies the report, a click on the list caption refreshes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QTest>
#include <QTextBlock>
#include <memory>

#include "app/gui/main_dialog.h"
#include "app/gui/qt_view.h"
#include "app/machine_file.h"
#include "platform/curl_web.h"
#include "platform/sim/sim_machine.h"
#include "ui/dialog.h"

namespace zentrova::gui {
namespace {

class GuiTest : public ::testing::Test {
 protected:
  GuiTest()
      : machine_(
            app::LoadMachineFile(std::string(ZENTROVA_SOURCE_DIR) + "/examples/demo-machine.json")),
        window_(state_.net.makerSite),
        view_(window_, [this](const std::string& address) { opened_.push_back(address); }) {
    state_.net.networkEnabled = false;
    logic_ = std::make_unique<ui::Dialog>(state_, *machine_, web_, view_);
    window_.SetActions({
        .selectEntry = [this](const std::string& e) { logic_->SelectEntry(e); },
        .clickLabel = [this](int id) { logic_->ClickLabel(id); },
        .clickLink = [this](const std::string& t) { logic_->ClickLink(t); },
        .rightClickPane = [this] { logic_->RightClickPane(); },
    });
    window_.show();
    logic_->Start();
    Settle();
  }
  ~GuiTest() override {
    window_.SetActions({});
    logic_.reset();
  }

  // Waits for the worker, then lets the dialog take every queued change.
  void Settle() {
    EXPECT_TRUE(QTest::qWaitFor([this] { return logic_->Idle(); }, 10000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  QString Pane() const { return window_.pane()->toPlainText(); }

  ui::AppState state_;
  std::unique_ptr<platform::sim::SimMachine> machine_;
  platform::CurlWeb web_;
  MainDialog window_;
  std::vector<std::string> opened_;
  QtView view_;
  std::unique_ptr<ui::Dialog> logic_;
};

TEST_F(GuiTest, SelectingAnEntryShowsItsReport) {
  QListWidget* list = window_.list();
  ASSERT_EQ(list->count(), 17);
  EXPECT_EQ(window_.label(ui::kListCaption)->text(), "Local devices list(17):");
  const QRect item = list->visualItemRect(list->item(2));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
  Settle();
  EXPECT_EQ(list->currentRow(), 2);
  EXPECT_TRUE(Pane().contains("Controller      : Phison")) << Pane().toStdString();
  EXPECT_EQ(window_.label(ui::kRemoveLabel)->text(), "Safely Remove(E:)");
  EXPECT_TRUE(window_.label(ui::kRemoveLabel)->isVisible());
}

TEST_F(GuiTest, ClickingALinkOpensItsAddress) {
  window_.list()->setCurrentRow(2);
  Settle();
  const std::string tools = state_.net.makerSite + "/tools/mass/Phison/";
  QTextCursor found = window_.pane()->document()->find(QString::fromStdString(tools));
  ASSERT_FALSE(found.isNull());
  found.setPosition(found.selectionStart() + 3);
  const QPoint at = window_.pane()->cursorRect(found).center();
  QTest::mouseClick(window_.pane()->viewport(), Qt::LeftButton, {}, at);
  Settle();
  EXPECT_EQ(opened_, (std::vector<std::string>{tools}));
}

TEST_F(GuiTest, RightClickCopiesTheReport) {
  const QPoint at(20, 20);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                          window_.pane()->viewport()->mapToGlobal(at));
  QApplication::sendEvent(window_.pane()->viewport(), &event);
  Settle();
  const std::string report = state_.ui.currentReport.Get();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), report);
}

TEST_F(GuiTest, CaptionClickRefreshes) {
  QTest::mouseClick(window_.label(ui::kListCaption), Qt::LeftButton);
  Settle();
  EXPECT_EQ(window_.label(ui::kMessageLabel)->text(), "Local devices to force a refresh!");
  EXPECT_EQ(window_.list()->count(), 17);
}

}  // namespace
}  // namespace zentrova::gui

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
