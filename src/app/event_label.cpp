/*
 * Turns a machine-file event into a short label. The label is the event kind's verb, a space, and
 * the one field that identifies the event, such as the letter, control number, notify code, link
 * text or section names.
 */
#include "app/event_label.h"

#include <cstdio>

#include "platform/sim/machine_codec.h"

namespace zentrova::app {
namespace {

using platform::sim::Event;

std::string Label(std::string_view verb, std::string_view what) {
  return std::string(verb) + " " + std::string(what);
}

std::string HexLabel(std::uint32_t n) {
  char text[16];
  // At least four hex digits: code 26 gives "0x001A", and the 16-byte buffer fits any 32-bit
  // value, up to "0xFFFFFFFF".
  std::snprintf(text, sizeof text, "0x%04X", n);
  return text;
}

std::string SectionList(const platform::sim::SectionsPatch& patch) {
  std::string names;
  for (const platform::sim::Section section : patch.named) {
    // Section names are joined with ", " in the patch's order, with no separator before the first.
    names += (names.empty() ? "" : ", ") + std::string(platform::sim::SectionName(section));
  }
  return names;
}

}  // namespace

std::string EventLabel(const Event& event) {
  const std::string letter(1, event.letter);
  switch (event.kind) {
    case Event::Kind::kSet:
      return Label("set", SectionList(event.set));
    case Event::Kind::kArrive:
      return Label("arrive", letter);
    case Event::Kind::kRemove:
      return Label("remove", letter);
    case Event::Kind::kSelect:
      return Label("select", letter);
    case Event::Kind::kNotify:
      return Label("notify", HexLabel(event.eventCode));
    case Event::Kind::kClick:
      return Label("click", std::to_string(event.controlId));
    case Event::Kind::kClickLink:
      return Label("clickLink", event.text);
    case Event::Kind::kRightClick:
      return Label("rightClick", event.text);
    case Event::Kind::kAnswer:
      return Label("answer", event.yes ? "yes" : "no");
  }
  // Reached only for a kind outside the enum's values, giving an empty label.
  return {};
}

}  // namespace zentrova::app
