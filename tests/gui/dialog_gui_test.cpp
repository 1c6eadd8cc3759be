// The Qt dialog on its own small machine (tests/gui/gui-machine.json),
// without a display (offscreen), started as zentrova-gui starts it: a
// selection shows its report, a link opens its address, a right click
// copies the report, a click on the list caption refreshes, the scan's
// progress shows in the title, the elevation bar shows and asks. And the
// dialog's command line: every option that is not the command line's own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QtCharts/QChartView>
#include <iostream>
#include <memory>

#include "app/gui/history_window.h"
#include "app/gui/main_dialog.h"
#include "app/gui/qt_view.h"
#include "app/gui_options.h"
#include "app/startup.h"
#include "service/gbk_decode.h"
#include "ui/dialog.h"
#include "ui/elevation.h"

namespace zentrova::gui {
namespace {

const std::string kMachine = std::string(ZENTROVA_SOURCE_DIR) + "/tests/gui/gui-machine.json";

// The fixture machine's entries: C: an NVMe disk, D: a SATA disk, E: a
// Phison flash disk on the root hub, F: an SMI flash disk behind a hub.
constexpr int kEntries = 4;
constexpr int kSataEntry = 1;
constexpr int kPhisonEntry = 2;

GuiOptions FixtureOptions() {
  GuiOptions options;
  options.machine = kMachine;
  options.offline = true;
  return options;
}

class GuiTest : public ::testing::Test {
 protected:
  GuiTest()
      : startup_(FixtureOptions(), files_),
        state_((startup_.PrepareState("gui_tests", std::cerr), startup_.state())),
        window_(state_.net.makerSite),
        view_(window_, [this](const std::string& address) { opened_.push_back(address); }) {
    logic_ = std::make_unique<ui::Dialog>(state_, startup_.machine(), startup_.web(), view_);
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

  platform::Files files_;  // the log file is not asked for
  app::Startup startup_;
  ui::AppState& state_;
  MainDialog window_;
  std::vector<std::string> opened_;
  QtView view_;
  std::unique_ptr<ui::Dialog> logic_;
};

TEST_F(GuiTest, SelectingAnEntryShowsItsReport) {
  QListWidget* list = window_.list();
  ASSERT_EQ(list->count(), kEntries);
  EXPECT_EQ(window_.label(ui::kListCaption)->text(),
            QString("Local devices list(%1):").arg(kEntries));
  const QRect item = list->visualItemRect(list->item(kPhisonEntry));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
  Settle();
  EXPECT_EQ(list->currentRow(), kPhisonEntry);
  EXPECT_TRUE(Pane().contains("Controller      : Phison")) << Pane().toStdString();
  EXPECT_EQ(window_.label(ui::kRemoveLabel)->text(), "Safely Remove(E:)");
  EXPECT_TRUE(window_.label(ui::kRemoveLabel)->isVisible());
}

// Every entry shows its kind; the SATA disk, which gave its S.M.A.R.T.
// data, its health too.
TEST_F(GuiTest, EachEntryShowsItsKindAndHealth) {
  QListWidget* list = window_.list();
  ASSERT_EQ(list->count(), kEntries);
  for (int i = 0; i < kEntries; ++i) EXPECT_FALSE(list->item(i)->icon().isNull()) << i;
  EXPECT_EQ(list->item(0)->toolTip(), "disk");
  EXPECT_EQ(list->item(kSataEntry)->toolTip(), "hard-disk, health Good");
  EXPECT_EQ(list->item(kPhisonEntry)->toolTip(), "flash-disk");
}

TEST_F(GuiTest, ClickingALinkOpensItsAddress) {
  window_.list()->setCurrentRow(kPhisonEntry);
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

// The copy is the Phison drive's report, as the fixture describes it, and
// nothing that stood on the clipboard before.
TEST_F(GuiTest, RightClickCopiesTheReport) {
  window_.list()->setCurrentRow(kPhisonEntry);
  Settle();
  QApplication::clipboard()->setText("stale");
  const QPoint at(20, 20);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                          window_.pane()->viewport()->mapToGlobal(at));
  QApplication::sendEvent(window_.pane()->viewport(), &event);
  Settle();
  const std::string copied = QApplication::clipboard()->text().toStdString();
  EXPECT_EQ(copied, service::GbkToUtf8(state_.ui.currentReport.Get()));
  EXPECT_NE(copied.find("Controller      : Phison"), std::string::npos) << copied;
  EXPECT_NE(copied.find("98DE9532"), std::string::npos) << copied;  // the flash ID it answers
}

TEST_F(GuiTest, CaptionClickRefreshes) {
  QTest::mouseClick(window_.label(ui::kListCaption), Qt::LeftButton);
  Settle();
  EXPECT_EQ(window_.label(ui::kMessageLabel)->text(), "Local devices to force a refresh!");
  EXPECT_EQ(window_.list()->count(), kEntries);
}

// The progress goes after the title and leaves the dialog's texts alone.
TEST_F(GuiTest, ProgressShowsInTheTitleUntilTheScanEnds) {
  const QString caption = window_.windowTitle();
  const QString pane = Pane();
  view_.ShowProgress("Inspecting E: for 3 s...");
  Settle();
  EXPECT_EQ(window_.windowTitle(), caption + " - Inspecting E: for 3 s...");
  EXPECT_EQ(Pane(), pane);
  view_.ShowProgress("");
  Settle();
  EXPECT_EQ(window_.windowTitle(), caption);
}

TEST_F(GuiTest, TheElevationBarShowsBelowTheDialogAndItsButtonAsks) {
  const QSize size = window_.size();
  EXPECT_FALSE(window_.elevationBar()->isVisible());
  int asked = 0;
  window_.SetActions({.inspectAsAdministrator = [&asked] { ++asked; }});

  ui::Elevation elevation("zentrova");
  elevation.Offer();
  window_.ShowElevationBar(elevation.bar());
  EXPECT_TRUE(window_.elevationBar()->isVisible());
  EXPECT_GT(window_.height(), size.height());
  EXPECT_EQ(window_.elevationText()->text().toStdString(), elevation.bar().text);
  QTest::mouseClick(window_.elevationButton(), Qt::LeftButton);
  EXPECT_EQ(asked, 1);

  elevation.Start();  // waiting for the password: no button
  window_.ShowElevationBar(elevation.bar());
  EXPECT_FALSE(window_.elevationButton()->isVisible());
  window_.ShowElevationBar({});
  EXPECT_FALSE(window_.elevationBar()->isVisible());
  EXPECT_EQ(window_.size(), size);
}

// The capacity verification's question: the view returns at once, the box
// shows Yes and No (No first in focus), and the answer reaches the logic
// with the question's number. Its label waits hidden beside the messages.
TEST_F(GuiTest, TheQuestionBoxAnswersWithoutBlocking) {
  ClickableLabel* verify = window_.label(ui::kVerifyLabel);
  ASSERT_NE(verify, nullptr);
  EXPECT_FALSE(verify->isVisible());
  EXPECT_FALSE(verify->geometry().intersects(window_.label(ui::kMessageLabel)->geometry()));

  std::vector<std::pair<int, bool>> answers;
  window_.SetActions(
      {.answerQuestion = [&answers](int id, bool yes) { answers.emplace_back(id, yes); }});
  for (const bool yes : {true, false}) {
    view_.AskQuestion("Verify the capacity of E:?", "Verify capacity", yes ? 7 : 8);
    QCoreApplication::sendPostedEvents();
    auto* box = window_.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Verify the capacity of E:?");
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    QTest::mouseClick(box->button(yes ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(answers, (std::vector<std::pair<int, bool>>{{7, true}, {8, false}}));
}

// The window resizes: the list and the pane grow with it, the bottom strip
// follows the bottom edge, and it cannot shrink below its first size. The
// list has room for a dozen entries, the menu bar leaves the background
// showing, and a long report line wraps instead of running off the pane.
TEST_F(GuiTest, WindowResizesAndItsPartsFollow) {
  QListWidget* list = window_.list();
  QTextBrowser* pane = window_.pane();
  const QSize first = window_.size();
  const QRect listBefore = list->geometry();
  const QRect paneBefore = pane->geometry();
  const QRect creditBefore = window_.label(ui::kCreditLabel)->geometry();

  for (int i = list->count(); i < 12; ++i) list->addItem(QString("[%1:\\] more").arg(i));
  const int rowsShown = list->viewport()->height() / list->sizeHintForRow(0);
  EXPECT_GE(rowsShown, 12);

  window_.resize(first + QSize(200, 150));
  QCoreApplication::processEvents();
  EXPECT_EQ(list->geometry(), listBefore.adjusted(0, 0, 200, 0));
  EXPECT_EQ(pane->geometry(), paneBefore.adjusted(0, 0, 200, 150));
  EXPECT_EQ(window_.label(ui::kCreditLabel)->geometry(), creditBefore.translated(0, 150));
  EXPECT_EQ(window_.minimumSize(), first);

  auto* menu = window_.findChild<QMenuBar*>();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->autoFillBackground());
  EXPECT_TRUE(menu->testAttribute(Qt::WA_TranslucentBackground));

  window_.ShowReport("Device model    : " + std::string(400, 'x') + "\r\nnext", {});
  QCoreApplication::processEvents();
  EXPECT_EQ(pane->lineWrapMode(), QTextEdit::WidgetWidth);
  EXPECT_LE(pane->document()->idealWidth(), pane->viewport()->width() + 1);
  EXPECT_FALSE(pane->horizontalScrollBar()->isVisible());
}

// The history's window draws one chart a series, titled in the dialog's
// text (the degree sign decoded); its picture is not blank. With
// ZENTROVA_PLOT_SHOT set, the picture is written there as a PNG.
TEST(HistoryWindowTest, DrawsAChartOfEachSeries) {
  const ui::HistoryPlot plot{
      .title = "Health history of SSD",
      .series = {
          {"Temperature (\xA1\xE3"
           "C)",
           {{"2026-12-01 10:00:00", 35}, {"2026-12-08 10:00:00", 41}}},
          {"Reallocated sectors", {{"2026-12-01 10:00:00", 0}, {"2026-12-08 10:00:00", 8}}}}};
  QDialog* window = ShowHistoryWindow(nullptr, plot);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->windowTitle(), "Health history of SSD");
  const QList<QChartView*> charts = window->findChildren<QChartView*>();
  ASSERT_EQ(charts.size(), 2);
  EXPECT_EQ(charts[0]->chart()->title(), QString::fromUtf8("Temperature (\u00B0C)"));
  const QImage picture = window->grab().toImage();
  int coloured = 0;
  for (int y = 0; y < picture.height(); y += 2) {
    for (int x = 0; x < picture.width(); x += 2) {
      const QColor c = picture.pixelColor(x, y);
      if (c.saturation() > 80) ++coloured;  // the lines and their points
    }
  }
  EXPECT_GT(coloured, 20);
  if (const QByteArray shot = qgetenv("ZENTROVA_PLOT_SHOT"); !shot.isEmpty()) {
    EXPECT_TRUE(picture.save(QString::fromLocal8Bit(shot), "PNG"));
  }
  window->close();
}

// The dialog knows every option that is not the command line's own output
// option, and --help lists them.
TEST(GuiOptionsTest, SharedOptionsAreTakenOutputOptionsRefused) {
  const ParsedGuiCommandLine parsed = ParseGuiCommandLine(
      {"--machine", kMachine, "--debug-log", "--dump", "ata,phison", "--site",
       "http://www.test.localhost:8080/", "--offline", "--images", ZENTROVA_SOURCE_DIR,
       "--play-events", "--screenshot", "shot.png", "--data-dir", "journals"});
  ASSERT_TRUE(parsed.options) << parsed.err;
  const GuiOptions& options = *parsed.options;
  EXPECT_EQ(options.machine, kMachine);
  EXPECT_TRUE(options.debugLog);
  EXPECT_EQ(options.dump, (std::vector<std::string>{"ata", "phison"}));
  EXPECT_EQ(options.site, "http://www.test.localhost:8080/");
  EXPECT_TRUE(options.offline);
  EXPECT_EQ(options.images, ZENTROVA_SOURCE_DIR);
  EXPECT_TRUE(options.playEvents);
  EXPECT_EQ(options.screenshot, "shot.png");
  EXPECT_EQ(options.dataDir, "journals");

  for (const char* cliOnly : {"--json", "--verbose", "--trace=t", "--capture=c"}) {
    const ParsedGuiCommandLine refused = ParseGuiCommandLine({cliOnly});
    EXPECT_FALSE(refused.options) << cliOnly;
    EXPECT_EQ(refused.exitCode, app::kExitUsageError) << cliOnly;
  }

  const ParsedGuiCommandLine help = ParseGuiCommandLine({"--help"});
  EXPECT_EQ(help.exitCode, app::kExitDone);
  for (const char* option :
       {"--machine", "--debug-log", "--dump", "--site", "--offline", "--images", "--play-events",
        "--screenshot", "--data-dir", "--no-history", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace zentrova::gui

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
