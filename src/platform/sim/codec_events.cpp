// The codec's events: machine changes, notifications and what the user
// does, in the order they are played.

#include "platform/ascii_case.h"
#include "platform/sim/machine_text.h"
#include "platform/sim/section_codec.h"

namespace zentrova::platform::sim {
namespace {

// Turns the machine file's `events` array into Event records and back. ReadEvents walks the array
// in order, checks that each entry is an object with exactly one allowed key, and dispatches on
// that key to fill the Event fields for that kind; ReadLetter serves remove and select. It keeps a
// running set of device names, seeded from the machine's devices and grown by each set event, so a
// later event may name a device that an earlier set event introduced. WriteEvent emits the same
// one-key shape, so its output reads back through ReadEvents.
std::string LetterText(char letter) { return std::string(1, letter); }

}  // namespace

// Accepts "F", "F:" or "F:\" in either case and returns the letter upper-cased, so "f:" yields
// 'F'; an empty text gives 0 for c and fails the letter test.
char MachineReader::ReadLetter(const Json& value, const std::string& path) const {
  const std::string text = reader_.Text(value, path);
  const char c = text.empty() ? 0 : text[0];
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  const bool shaped = text.size() == 1 || (text.size() == 2 && text[1] == ':') ||
                      (text.size() == 3 && text[1] == ':' && text[2] == '\\');
  if (!letter || !shaped)
    reader_.Fail(path, "expected a drive letter like \"F\", found " + value.dump());
  return AsciiUpper(c);
}

std::vector<Event> MachineReader::ReadEvents(const Json& value, const std::string& path,
                                             const Sections& machine) const {
  reader_.Array(value, path);
  // Names stay in this set for the rest of the list, even if a later set event replaces the
  // devices section.
  std::set<std::string> knownDevices;
  for (const auto& [name, device] : machine.devices) knownDevices.insert(name);
  std::vector<Event> events;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const Json& x = value[i];
    const std::string at = PathIndex(path, i);
    reader_.Object(x, at,
                   {"set", "arrive", "remove", "notify", "select", "click", "clickLink",
                    "rightClick", "answer"});
    // Object only limits which keys may appear; this check rejects both an empty object and an
    // entry that combines two kinds.
    if (x.size() != 1) {
      reader_.Fail(at, "an event has exactly one key, this one has " + std::to_string(x.size()));
    }
    const std::string key = x.begin().key();
    const Json& body = x.begin().value();
    const std::string bp = PathKey(at, key);
    Event event;
    if (key == "set") {
      event.kind = Event::Kind::kSet;
      event.set = ReadSections(body, bp);
      const Sections& scratch = event.set.values;
      // Devices are added before the set's own drives are checked, so one set event can introduce
      // a device and a drive that names it.
      for (const auto& [name, device] : scratch.devices) knownDevices.insert(name);
      // The set's drives are checked only when this set event names the drives section.
      if (body.contains("drives")) {
        for (std::size_t k = 0; k < scratch.drives.size(); ++k) {
          CheckDeviceKnown(scratch.drives[k], knownDevices, PathIndex(PathKey(bp, "drives"), k));
        }
      }
    } else if (key == "arrive") {
      event.kind = Event::Kind::kArrive;
      event.drive = ReadDrive(body, bp);
      CheckDeviceKnown(event.drive, knownDevices, bp);
      event.letter = event.drive.letter;
      event.eventCode = notification::kDeviceArrival;
      event.deviceType = notification::kDeviceTypeVolume;
      // Bit n stands for the nth letter after A, so drive C gives 1 << 2 = 4.
      event.unitMask = 1u << (event.letter - 'A');
    } else if (key == "remove" || key == "select") {
      event.kind = key == "remove" ? Event::Kind::kRemove : Event::Kind::kSelect;
      // ReadLetter upper-cases, so "f" sets bit 5 (0x20) below; select keeps only the letter.
      event.letter = ReadLetter(body, bp);
      if (event.kind == Event::Kind::kRemove) {
        event.eventCode = notification::kDeviceRemoveComplete;
        event.deviceType = notification::kDeviceTypeVolume;
        event.unitMask = 1u << (event.letter - 'A');
      }
    } else if (key == "notify") {
      event.kind = Event::Kind::kNotify;
      reader_.Object(body, bp, {"event", "deviceType", "unitMask", "flags"});
      // Only "event" is required; the other three fields keep the Event's own values when absent.
      const Json* code = JsonReader::Member(body, "event");
      if (!code) reader_.Fail(bp, "a notification needs \"event\" (like \"0x8004\")");
      event.eventCode = reader_.U32(*code, PathKey(bp, "event"));
      if (const Json* t = JsonReader::Member(body, "deviceType")) {
        event.deviceType = reader_.U32(*t, PathKey(bp, "deviceType"));
      }
      if (const Json* m = JsonReader::Member(body, "unitMask")) {
        event.unitMask = reader_.U32(*m, PathKey(bp, "unitMask"));
      }
      if (const Json* f = JsonReader::Member(body, "flags")) {
        event.flags = reader_.U32(*f, PathKey(bp, "flags"));
      }
    } else if (key == "click") {
      event.kind = Event::Kind::kClick;
      event.controlId = static_cast<int>(reader_.Number(body, bp, 0x7FFFFFFF));
    } else if (key == "answer") {
      event.kind = Event::Kind::kAnswer;
      const std::string answer = reader_.Text(body, bp);
      if (answer != "yes" && answer != "no") {
        reader_.Fail(bp, "expected \"yes\" or \"no\", found " + body.dump());
      }
      event.yes = answer == "yes";
    } else {
      // Only clickLink and rightClick remain among the keys Object admitted above.
      event.kind = key == "clickLink" ? Event::Kind::kClickLink : Event::Kind::kRightClick;
      event.text = reader_.Text(body, bp);
      if (event.text.empty()) reader_.Fail(bp, "expected a non-empty text");
    }
    events.push_back(std::move(event));
  }
  return events;
}

// Text is converted from Latin-1 to UTF-8 on the way out, and notify always writes all four
// fields, so absent inputs come back as explicit values.
Json WriteEvent(const Event& e) {
  switch (e.kind) {
    case Event::Kind::kSet:
      return Json{{"set", WritePatch(e.set)}};
    case Event::Kind::kArrive:
      return Json{{"arrive", WriteDrive(e.drive)}};
    case Event::Kind::kRemove:
      return Json{{"remove", LetterText(e.letter)}};
    case Event::Kind::kSelect:
      return Json{{"select", LetterText(e.letter)}};
    case Event::Kind::kNotify:
      return Json{{"notify", Json{{"event", e.eventCode},
                                  {"deviceType", e.deviceType},
                                  {"unitMask", e.unitMask},
                                  {"flags", e.flags}}}};
    case Event::Kind::kClick:
      return Json{{"click", e.controlId}};
    case Event::Kind::kClickLink:
      return Json{{"clickLink", Latin1ToUtf8(e.text)}};
    case Event::Kind::kRightClick:
      return Json{{"rightClick", Latin1ToUtf8(e.text)}};
    case Event::Kind::kAnswer:
      return Json{{"answer", e.yes ? "yes" : "no"}};
  }
  return nullptr;
}

}  // namespace zentrova::platform::sim
