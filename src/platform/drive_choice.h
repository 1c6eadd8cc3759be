#pragma once
// Which drives a user means by the names given on a command line: a drive
// letter ("E", "E:", "E:\", any case) everywhere, and where the system has
// device nodes, a whole disk ("/dev/sdb": every drive on it), a volume
// ("/dev/sdb1"), a link to either, or a mount point.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zentrova::platform {

// A drive as a user may name it. Only the letter is known on a system
// without device nodes.
struct NamedDrive {
  char letter = 0;         // upper case
  std::string node;        // the volume's node, "/dev/sdb1"
  std::string disk;        // the node of the disk the volume is on, "/dev/sdb"
  std::string mountPoint;  // empty when not mounted
};

// What the system found at a path a user gave.
struct FoundPath {
  enum class Kind {
    kMissing,      // nothing there
    kBlockDevice,  // a block device node (links followed)
    kDirectory,    // a directory: a mount point, perhaps
    kOther,        // a file of another kind
  };
  Kind kind = Kind::kMissing;
  std::string path;  // with every link resolved
};

// Looks a path up on this system.
using PathFinder = std::function<FoundPath(const std::string& path)>;

// The letters chosen, or the first name that chooses none, with the reason.
struct DriveChoice {
  std::set<char> letters;
  std::optional<std::string> refusedName;
  std::string reason;
};

// Reasons a name chooses no drive.
inline constexpr std::string_view kNoSuchDrive = "no such drive";
inline constexpr std::string_view kNotADriveLetter = "not a drive letter";
inline constexpr std::string_view kNoSuchFile = "No such file or directory";
inline constexpr std::string_view kNotABlockDevice = "not a block device";
inline constexpr std::string_view kNoDriveLetter =
    "no drive letter: not a volume Zentrova inspects";
inline constexpr std::string_view kNotAMountPoint = "no drive is mounted there";

// The letter a name in one of the forms "E", "E:", "E:\" stands for (upper
// case), or nothing.
std::optional<char> DriveLetterOf(std::string_view name);

// The drives `names` choose among `drives`. `find` looks up a name that is
// no drive letter; without it (a machine file, or a system without device
// nodes) such a name is refused.
DriveChoice ChooseDrives(const std::vector<std::string>& names,
                         const std::vector<NamedDrive>& drives, const PathFinder& find = {});

}  // namespace zentrova::platform
