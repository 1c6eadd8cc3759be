// The "after" of each step names its event as the machine file writes it.

#include "app/event_label.h"

#include <gtest/gtest.h>

#include "platform/sim/machine_codec.h"

namespace zentrova::app {
namespace {

// Builds a machine from inline JSON with one event of each kind, then checks that EventLabel gives
// each event's kind followed by its argument as written.
TEST(EventLabel, NamesEachEventAsWritten) {
  const platform::sim::Machine m = platform::sim::ReadMachine(R"({
    "drives": [ { "root": "E:\\" } ],
    "events": [
      { "set": { "devices": { "late": {} }, "usb": { "hostControllers": [] } } },
      { "arrive": { "root": "F:\\", "device": "late" } },
      { "remove": "f" },
      { "notify": { "event": "0x8004", "deviceType": 5 } },
      { "select": "E" },
      { "click": 1022 },
      { "clickLink": "TRIM" },
      { "rightClick": "pane" },
      { "answer": "yes" } ] })",
                                                              "test.json");
  std::vector<std::string> labels;
  // A "set" is labelled with its top-level keys joined by ", ", and drive roots become one
  // upper-case letter, so both "F:\\" and "f" come out as F.
  for (const platform::sim::Event& event : m.events) labels.push_back(EventLabel(event));
  EXPECT_EQ(labels, (std::vector<std::string>{"set devices, usb", "arrive F", "remove F",
                                              "notify 0x8004", "select E", "click 1022",
                                              "clickLink TRIM", "rightClick pane", "answer yes"}));
}

}  // namespace
}  // namespace zentrova::app
