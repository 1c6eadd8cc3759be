// The elevation bar's decisions: what the administrator run's outcome
// means, and when the bar offers the inspection.

#include "ui/elevation.h"

#include <gtest/gtest.h>

namespace zentrova::ui {
namespace {

using platform::ProgramOutcome;

// Offer shows the bar with its button. Start returns the argument list and hides the button.
TEST(Elevation, RunsTheCommandLineThroughPkexecWithTheCaptureOnStandardOutput) {
  Elevation elevation("/usr/bin/zentrova");
  EXPECT_FALSE(elevation.bar().visible);
  elevation.Offer();
  EXPECT_TRUE(elevation.bar().visible);
  EXPECT_TRUE(elevation.bar().button);
  EXPECT_NE(elevation.bar().text.find("CAP_SYS_RAWIO"), std::string::npos);
  EXPECT_EQ(elevation.Start(), (std::vector<std::string>{"pkexec", "/usr/bin/zentrova", "--offline",
                                                         "--capture", "-"}));
  EXPECT_FALSE(elevation.bar().button) << "no second run while one waits for the password";
}

TEST(Elevation, TheOutcomeGivesTheCaptureOrSaysWhyNot) {
  struct Case {
    ProgramOutcome outcome;
    bool capture;
    const char* says;
    bool button;
  };
  // Only a run that exits with code 0 and has non-empty output yields a capture. A nonzero exit
  // shows just the first line of the error output. A pkexec that never started leaves no button,
  // since a retry would fail the same way.
  const Case cases[] = {
      {{.started = true, .exitCode = 0, .output = "{machine}"}, true, "", false},
      {{.started = true, .exitCode = 126}, false, "cancelled", true},
      {{.started = true, .exitCode = 127}, false, "Not authorized", true},
      {{.started = false}, false, "pkexec (polkit) is not installed: run sudo zentrova", false},
      {{.started = true, .exitCode = 0, .output = ""}, false, "failed (exit code 0)", true},
      {{.started = true, .exitCode = 1, .errors = "zentrova: cannot write\nmore\n"},
       false,
       "failed (exit code 1: zentrova: cannot write)",
       true},
      {{.started = true, .exitCode = -1}, false, "failed (it did not finish)", true},
  };
  // Each case uses a fresh elevation that has been offered and started, so Take sees a run that is
  // waiting.
  for (const Case& c : cases) {
    Elevation elevation("zentrova");
    elevation.Offer();
    elevation.Start();
    const std::optional<std::string> capture = elevation.Take(c.outcome);
    EXPECT_EQ(capture.has_value(), c.capture) << c.says;
    if (capture) {
      EXPECT_EQ(*capture, c.outcome.output);
      continue;
    }
    EXPECT_TRUE(elevation.bar().visible);
    EXPECT_NE(elevation.bar().text.find(c.says), std::string::npos) << elevation.bar().text;
    EXPECT_EQ(elevation.bar().button, c.button) << c.says;
    // A failed outcome never switches to replaying a capture.
    EXPECT_FALSE(elevation.replaying());
  }
}

// Before any run, a device change leaves the offer as it was.
TEST(Elevation, ADeviceChangeWhileACaptureIsShownOffersTheInspectionAgain) {
  Elevation elevation("zentrova");
  elevation.Offer();
  elevation.DeviceChanged();  // the live dialog follows it itself
  const ElevationBar offered = elevation.bar();
  EXPECT_TRUE(offered.button);

  elevation.Start();
  // After Replayed, the bar hides its button while the capture is on screen. A device change
  // brings the button back with "inspect again", but the capture stays.
  elevation.Replayed();
  EXPECT_TRUE(elevation.replaying());
  EXPECT_FALSE(elevation.bar().button);
  elevation.DeviceChanged();
  EXPECT_TRUE(elevation.bar().button);
  EXPECT_NE(elevation.bar().text.find("inspect again"), std::string::npos);
  EXPECT_TRUE(elevation.replaying()) << "the capture stays on screen until the next one";

  // An unusable capture shows its reason and keeps the button for another try.
  elevation.CaptureUnusable("bad JSON");
  EXPECT_NE(elevation.bar().text.find("bad JSON"), std::string::npos);
  EXPECT_TRUE(elevation.bar().button);
}

}  // namespace
}  // namespace zentrova::ui
