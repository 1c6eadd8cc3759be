/*
 * Resolves command-line drive names to drive letters. A name in letter form is matched by letter.
 * Any other name goes to the PathFinder, and the kind found picks whether to match device nodes or
 * mount points. ChooseDrives joins the letters of all names and stops at the first name that
 * matches nothing.
 */
#include "platform/drive_choice.h"

#include "platform/ascii_case.h"

namespace zentrova::platform {

namespace {

// The letters of the drives a found path stands for, or why there are none.
struct Match {
  std::set<char> letters;
  std::string_view reason;
};

Match MatchBlockDevice(const std::string& path, const std::vector<NamedDrive>& drives) {
  Match m;
  for (const NamedDrive& d : drives) {
    // An empty path never matches, because drives without device nodes have empty node and disk
    // fields. A disk path such as "/dev/sdb" matches every volume on that disk, so one name can
    // choose several letters.
    if (!path.empty() && (d.node == path || d.disk == path)) m.letters.insert(d.letter);
  }
  if (m.letters.empty()) m.reason = kNoDriveLetter;
  return m;
}

Match MatchMountPoint(const std::string& path, const std::vector<NamedDrive>& drives) {
  Match m;
  for (const NamedDrive& d : drives) {
    // Unmounted drives have an empty mountPoint and are skipped, so an empty path matches none of
    // them.
    if (!d.mountPoint.empty() && d.mountPoint == path) m.letters.insert(d.letter);
  }
  if (m.letters.empty()) m.reason = kNotAMountPoint;
  return m;
}

Match MatchLetter(char letter, const std::vector<NamedDrive>& drives) {
  for (const NamedDrive& d : drives) {
    // Only a letter that names an existing drive is chosen. "Z:" with no drive Z yields
    // kNoSuchDrive.
    if (d.letter == letter) return {{letter}, {}};
  }
  return {{}, kNoSuchDrive};
}

Match MatchPath(const std::string& name, const std::vector<NamedDrive>& drives,
                const PathFinder& find) {
  // Without a finder, as for a machine file or a system without device nodes, a non-letter name
  // cannot be looked up at all.
  if (!find) return {{}, kNotADriveLetter};
  const FoundPath found = find(name);
  switch (found.kind) {
    case FoundPath::Kind::kBlockDevice:
      return MatchBlockDevice(found.path, drives);
    case FoundPath::Kind::kDirectory:
      return MatchMountPoint(found.path, drives);
    case FoundPath::Kind::kOther:
      return {{}, kNotABlockDevice};
    case FoundPath::Kind::kMissing:
      break;
  }
  return {{}, kNoSuchFile};
}

}  // namespace

std::optional<char> DriveLetterOf(std::string_view name) {
  // Example: "e:\" has size 3, upper-cases to 'E', has ':' second and '\' third, and gives 'E'.
  // "EF" fails at the second character, and "E:\x" fails on its length.
  if (name.empty() || name.size() > 3) return std::nullopt;
  const char letter = AsciiUpper(name[0]);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  if (name.size() >= 2 && name[1] != ':') return std::nullopt;
  if (name.size() == 3 && name[2] != '\\') return std::nullopt;
  return letter;
}

DriveChoice ChooseDrives(const std::vector<std::string>& names,
                         const std::vector<NamedDrive>& drives, const PathFinder& find) {
  DriveChoice choice;
  for (const std::string& name : names) {
    const std::optional<char> letter = DriveLetterOf(name);
    const Match m = letter ? MatchLetter(*letter, drives) : MatchPath(name, drives, find);
    // The whole choice is refused at the first failing name, and letters already collected are
    // dropped. An empty names list returns no letters and no refusedName.
    if (m.letters.empty())
      return {.letters = {}, .refusedName = name, .reason = std::string(m.reason)};
    // The set merges duplicates, so "E" together with "/dev/sdb1" for that same volume gives E
    // once.
    choice.letters.insert(m.letters.begin(), m.letters.end());
  }
  return choice;
}

}  // namespace zentrova::platform
