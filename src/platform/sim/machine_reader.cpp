/*
 * Turns a parsed machine file into the machine model, checking each value against the format and
 * failing through reader_ with the JSON path of the first bad value. ReadMachine is the entry
 * point. It checks the top-level keys and the format, then hands the section keys to ReadSections,
 * which sends each section to its own reader. Next it checks that drives name only known devices.
 * Last it reads the events, whose `set` bodies go back through ReadSections. Each reader walks its
 * object's keys in file order, so where two keys affect each other (drive type and descriptor,
 * strings and raw strings) the code settles the order itself. All readers are const and share only
 * reader_; the hub readers also share one set of hub names.
 */
#include "platform/sim/machine_reader.h"

#include <algorithm>
#include <cstdio>

#include "platform/request_blocks.h"
#include "platform/sim/block.h"
#include "platform/sim/storage_layout.h"
#include "platform/sim/text.h"
#include "platform/sim/usb_descriptors.h"

namespace zentrova::platform::sim {
namespace {

// Upper bound for a device's delayMs. A larger number fails in Number rather than being clamped,
// so 60001 is an error.
constexpr std::uint32_t kMaxDelayMs = 60'000;

// The backend's own version record, used when the machine has no `os`.
OsRecord DefaultOs() {
  OsVersion v;
  v.platformId = 2;
  v.major = 6;
  v.minor = 1;
  v.build = 7601;
  v.servicePack = "Service Pack 1";
  OsRecord record;
  record.plain = v;
  // The fields set above are copied into both forms, but productType and suiteMask are set only
  // after plain took its copy, so only the extended form carries them.
  v.productType = 1;
  v.suiteMask = 0x0100;
  record.extended = v;
  return record;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Counts years from March, so the leap day is the last day of the shifted year and January and
  // February belong to the year before. For 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306,
  // doe 369*365+92-3+306 = 135080, and 4*146097+135080-719468 = 0.
  y -= m <= 2 ? 1 : 0;
  // Subtracting 399 before dividing a negative year makes the division round down rather than
  // toward zero, so yoe always lands in 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = static_cast<int>(y - era * 400);
  // Day of the shifted year at the start of the month, March first: March gives (153*0+2)/5 = 0,
  // April (153+2)/5 = 31, January (153*10+2)/5 = 306.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The table is indexed with m-1, so m must be 1..12; ReadClock tests the month range before it
  // calls this.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

std::string Label(std::string_view verb, std::string_view what) {
  // Builds an event's label from its verb and subject, joined by one blank: "arrive" and "E" give
  // "arrive E".
  return std::string(verb) + " " + std::string(what);
}

std::string HexLabel(std::uint32_t n) {
  char text[16];
  // At least four upper-case hex digits: 0x8004 gives "0x8004", 0x12 gives "0x0012". The 16-byte
  // buffer holds the longest, "0xFFFFFFFF", with its terminator.
  std::snprintf(text, sizeof text, "0x%04X", n);
  return text;
}

}  // namespace

// Events are read only after all sections and the drive-device check, so an event can name a
// device declared anywhere in the sections, whatever the key order.
ParsedMachine MachineReader::ReadMachine(const Json& root) const {
  const std::string path = "$";
  reader_.Object(root, path,
                 {"format", "clock", "os", "registry", "drives", "physicalDrives", "interfaces",
                  "usb", "devices", "events"});
  // format is optional. When present it must be exactly kFormat, and a value that is not a string
  // fails inside Utf8.
  if (const Json* format = JsonReader::Member(root, "format")) {
    const std::string formatPath = PathKey(path, "format");
    if (reader_.Utf8(*format, formatPath) != kFormat) {
      reader_.Fail(formatPath, "unsupported format " + format->dump() + " (expected \"" +
                                   std::string(kFormat) + "\")");
    }
  }
  ParsedMachine machine;
  // os starts as the backend's record, so a file without an os section still has one; ReadSections
  // replaces it only when the key is present.
  machine.sections.os = DefaultOs();
  // Copies every key except format and events into a new object, so ReadSections checks the
  // section keys alone. The ordered JSON keeps the file's key order.
  Json sections = Json::object();
  for (const auto& [key, value] : root.items()) {
    if (key != "format" && key != "events") sections[key] = value;
  }
  ReadSections(sections, path, machine.sections);
  // Runs after all sections are read, so "devices" may come before or after "drives" in the file.
  CheckDriveDevices(machine.sections.drives, machine.sections.devices, PathKey(path, "drives"));
  if (const Json* events = JsonReader::Member(root, "events")) {
    machine.events = ReadEvents(*events, PathKey(path, "events"), machine.sections);
  }
  return machine;
}

void MachineReader::ReadSections(const Json& object, const std::string& path,
                                 Sections& into) const {
  // This allowed list also checks a `set` event's body, because ReadEvents passes that body
  // through here.
  reader_.Object(
      object, path,
      {"clock", "os", "registry", "drives", "physicalDrives", "interfaces", "usb", "devices"});
  // A section given as null takes its default, like an absent one.
  for (const auto& [key, value] : object.items()) {
    const std::string at = PathKey(path, key);
    const bool none = value.is_null();
    if (key == "clock") {
      into.clock = none ? Clock{} : ReadClock(value, at);
    } else if (key == "os") {
      // A null os gives the backend's record, so after this step os is present either way.
      into.os = none ? DefaultOs() : ReadOs(value, at);
    } else if (key == "registry") {
      into.registry = none ? Registry{} : ReadRegistry(value, at);
    } else if (key == "drives") {
      into.drives = none ? std::vector<Drive>{} : ReadDrives(value, at);
    } else if (key == "physicalDrives") {
      into.physicalDrives =
          none ? std::map<std::uint32_t, PhysicalDrive>{} : ReadPhysicalDrives(value, at);
    } else if (key == "interfaces") {
      into.interfaces = none ? std::vector<Interface>{} : ReadInterfaces(value, at);
    } else if (key == "usb") {
      // A null usb gives a new, empty tree rather than no tree.
      into.usb = none ? std::make_shared<UsbTree>() : ReadUsb(value, at);
    } else if (key == "devices") {
      into.devices = none ? std::map<std::string, Device>{} : ReadDevices(value, at);
    }
  }
}

// Accepts "fail" or a fixed local time written exactly as "YYYY-MM-DD HH:MM:SS". It fills every
// std::tm field itself, weekday and day of year included, from the civil-date arithmetic above.
Clock MachineReader::ReadClock(const Json& value, const std::string& path) const {
  const std::string text = reader_.Utf8(value, path);
  Clock clock;
  if (text == "fail") {
    clock.kind = Clock::Kind::kFail;
    return clock;
  }
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  // The shape check comes first: length 19, separators at offsets 4, 7, 10, 13 and 16, only digits
  // and separators, and sscanf must fill exactly six numbers. The length test leaves no trailing
  // text for %c to take. "2024-02-30 10:00:00" has a valid shape and fails only the range check
  // below.
  const bool shaped =
      text.size() == 19 && text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':' &&
      text[16] == ':' &&
      std::all_of(
          text.begin(), text.end(),
          [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == ' ' || c == ':'; }) &&
      std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) == 6;
  if (!shaped) {
    reader_.Fail(path, "bad clock \"" + text + "\" (expected \"YYYY-MM-DD HH:MM:SS\" or \"fail\")");
  }
  // The year floor is 1900 because tm_year counts from 1900. The month is tested before
  // DaysInMonth so its table index stays in range, and February 29 passes only in leap years.
  if (y < 1900 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 ||
      s > 59) {
    reader_.Fail(path, "clock \"" + text + "\" is not a valid date and time");
  }
  clock.kind = Clock::Kind::kFixed;
  std::tm& tm = clock.time;
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // A fixed time carries no daylight saving.
  tm.tm_isdst = 0;
  const std::int64_t days = DaysFromCivil(y, mo, d);
  // tm_wday counts from Sunday = 0, so day 0 maps to 4. Adding 11 rather than 4 keeps the sum
  // non-negative, because a C++ remainder takes the dividend's sign: 1969-12-31 is day -1, and
  // (-1+11)%7 = 3, a Wednesday.
  tm.tm_wday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  // Counts from 0 at January 1: 1970-02-01 is day 31 minus day 0, so 31.
  tm.tm_yday = static_cast<int>(days - DaysFromCivil(y, 1, 1));
  return clock;
}

// Reads each form that is given. A null form is skipped and leaves that member absent, and any
// field a form omits keeps OsVersion's default.
OsRecord MachineReader::ReadOs(const Json& value, const std::string& path) const {
  reader_.Object(value, path, {"extended", "plain", "native"});
  OsRecord record;
  for (const auto& [key, form] : value.items()) {
    if (form.is_null()) continue;
    const std::string at = PathKey(path, key);
    if (key == "native") {
      // native is kept as 8-bit text and needs no version fields.
      record.native = reader_.Text(form, at);
      continue;
    }
    // Only the extended form may carry productType and suiteMask; for plain, Object rejects those
    // keys.
    const bool extended = key == "extended";
    if (extended) {
      reader_.Object(
          form, at,
          {"platformId", "major", "minor", "build", "servicePack", "productType", "suiteMask"});
    } else {
      reader_.Object(form, at, {"platformId", "major", "minor", "build", "servicePack"});
    }
    OsVersion v;
    for (const auto& [field, x] : form.items()) {
      const std::string fp = PathKey(at, field);
      if (field == "platformId") v.platformId = reader_.U32(x, fp);
      if (field == "major") v.major = reader_.U32(x, fp);
      if (field == "minor") v.minor = reader_.U32(x, fp);
      if (field == "build") v.build = reader_.U32(x, fp);
      if (field == "servicePack") v.servicePack = reader_.Text(x, fp);
      if (field == "productType") v.productType = reader_.U8(x, fp);
      if (field == "suiteMask") v.suiteMask = reader_.U16(x, fp);
    }
    (extended ? record.extended : record.plain) = v;
  }
  return record;
}

// Key paths and value names must fit in 8-bit text and are stored under their case-folded form.
// Two keys that differ only in case therefore merge into one entry, and a later value whose folded
// name matches an earlier one replaces it.
Registry MachineReader::ReadRegistry(const Json& value, const std::string& path) const {
  reader_.AnyObject(value, path);
  Registry registry;
  for (const auto& [key, values] : value.items()) {
    const std::string at = PathKey(path, key);
    reader_.AnyObject(values, at);
    const auto keyText = Utf8ToLatin1(key);
    if (!keyText) reader_.Fail(at, "key has characters beyond U+00FF");
    auto& target = registry[FoldCase(*keyText)];
    for (const auto& [name, data] : values.items()) {
      const std::string vp = PathKey(at, name);
      const auto nameText = Utf8ToLatin1(name);
      if (!nameText) reader_.Fail(vp, "value name has characters beyond U+00FF");
      target[FoldCase(*nameText)] = reader_.Text(data, vp);
    }
  }
  return registry;
}

// Rejects a second drive with the same letter. ReadDrive has already upper-cased letters, so
// "e:\\" after "E:\\" counts as a duplicate, reported at the later drive's root.
std::vector<Drive> MachineReader::ReadDrives(const Json& value, const std::string& path) const {
  reader_.Array(value, path);
  std::vector<Drive> drives;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const std::string at = PathIndex(path, i);
    Drive drive = ReadDrive(value[i], at);
    for (const Drive& other : drives) {
      if (other.letter == drive.letter) {
        reader_.Fail(PathKey(at, "root"),
                     std::string("drive letter ") + drive.letter + " is listed twice");
      }
    }
    drives.push_back(std::move(drive));
  }
  return drives;
}

// root is required and read before the other keys. The remaining keys follow in file order, and a
// null one keeps its default.
Drive MachineReader::ReadDrive(const Json& value, const std::string& path) const {
  reader_.Object(value, path,
                 {"root", "driveType", "dosDevice", "openQuery", "openVolume", "openEject",
                  "descriptor", "deviceNumber", "characteristics", "fileSystem", "totalBytes",
                  "geometry", "partition", "device"});
  Drive drive;
  const Json* root = JsonReader::Member(value, "root");
  if (!root) reader_.Fail(path, "a drive needs \"root\" (like \"E:\\\\\")");
  {
    const std::string at = PathKey(path, "root");
    const std::string text = reader_.Text(*root, at);
    // text[0] is read only when the text is non-empty. An empty root gives 0, which is not a
    // letter, so it fails the check below.
    const char c = text.empty() ? 0 : text[0];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (text.size() != 3 || !letter || text[1] != ':' || text[2] != '\\') {
      reader_.Fail(at, "bad drive root " + root->dump() +
                           " (expected a letter, a colon and a backslash, like \"E:\\\\\")");
    }
    // Stores the letter in upper case: 'e' gives 'E'.
    drive.letter = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
    drive.root = std::string(1, drive.letter) + ":\\";
  }
  for (const auto& [key, x] : value.items()) {
    if (x.is_null()) continue;
    const std::string at = PathKey(path, key);
    if (key == "driveType") {
      drive.driveType = reader_.U32(x, at);
    } else if (key == "dosDevice") {
      drive.dosDevice = reader_.Text(x, at);
    } else if (key == "openQuery") {
      drive.openQuery = reader_.Bool(x, at);
    } else if (key == "openVolume") {
      drive.openVolume = reader_.Bool(x, at);
    } else if (key == "openEject") {
      drive.openEject = reader_.Bool(x, at);
    } else if (key == "descriptor") {
      // The descriptor texts are laid out into bytes here. The removable flag passed now uses
      // driveType as read so far; the step after the loop corrects it if driveType comes later in
      // the file.
      reader_.Object(x, at, {"busType", "vendor", "product", "revision", "serial"});
      StorageTexts texts;
      std::uint32_t busType = 0;
      for (const auto& [field, f] : x.items()) {
        if (f.is_null()) continue;
        const std::string fp = PathKey(at, field);
        if (field == "busType") busType = reader_.U32(f, fp);
        if (field == "vendor") texts.vendor = reader_.Text(f, fp);
        if (field == "product") texts.product = reader_.Text(f, fp);
        if (field == "revision") texts.revision = reader_.Text(f, fp);
        if (field == "serial") texts.serial = reader_.Text(f, fp);
      }
      auto bytes = BuildStorageDescriptor(busType, drive.driveType == kDriveRemovable, texts);
      if (!bytes) reader_.Fail(at, "descriptor texts do not fit in 4096 bytes");
      drive.descriptor = std::move(*bytes);
    } else if (key == "deviceNumber") {
      drive.deviceNumber = ReadDeviceNumber(x, at);
    } else if (key == "characteristics") {
      drive.characteristics = reader_.U32(x, at);
    } else if (key == "fileSystem") {
      drive.fileSystem = reader_.Text(x, at);
    } else if (key == "totalBytes") {
      // totalBytes takes the full unsigned 64-bit range.
      drive.totalBytes = reader_.Number(x, at);
    } else if (key == "geometry") {
      drive.geometry = ReadGeometry(x, at);
    } else if (key == "partition") {
      // The two flag fields use shorter names in the file: recognized fills recognizedPartition
      // and rewrite fills rewritePartition. Omitted fields keep their defaults.
      reader_.Object(x, at,
                     {"startingOffset", "partitionLength", "hiddenSectors", "partitionNumber",
                      "partitionType", "bootIndicator", "recognized", "rewrite"});
      PartitionInformation p;
      for (const auto& [field, f] : x.items()) {
        const std::string fp = PathKey(at, field);
        if (field == "startingOffset") p.startingOffset = reader_.I64(f, fp);
        if (field == "partitionLength") p.partitionLength = reader_.I64(f, fp);
        if (field == "hiddenSectors") p.hiddenSectors = reader_.U32(f, fp);
        if (field == "partitionNumber") p.partitionNumber = reader_.U32(f, fp);
        if (field == "partitionType") p.partitionType = reader_.U8(f, fp);
        if (field == "bootIndicator") p.bootIndicator = reader_.U8(f, fp);
        if (field == "recognized") p.recognizedPartition = reader_.U8(f, fp);
        if (field == "rewrite") p.rewritePartition = reader_.U8(f, fp);
      }
      drive.partition = p;
    } else if (key == "device") {
      drive.device = reader_.Utf8(x, at);
    }
  }
  // The descriptor's removable flag follows the drive type, whichever key
  // came first.
  if (drive.descriptor) SetStorageRemovable(*drive.descriptor, drive.driveType == kDriveRemovable);
  return drive;
}

// Any field left out keeps DeviceNumber's default, so an empty object is accepted.
DeviceNumber MachineReader::ReadDeviceNumber(const Json& value, const std::string& path) const {
  reader_.Object(value, path, {"deviceType", "deviceNumber", "partitionNumber"});
  DeviceNumber n;
  for (const auto& [field, f] : value.items()) {
    const std::string fp = PathKey(path, field);
    if (field == "deviceType") n.deviceType = reader_.U32(f, fp);
    if (field == "deviceNumber") n.deviceNumber = reader_.U32(f, fp);
    if (field == "partitionNumber") n.partitionNumber = reader_.U32(f, fp);
  }
  return n;
}

// cylinders is read as a signed 64-bit number and the other four as unsigned 32-bit. Omitted
// fields keep their defaults.
DiskGeometry MachineReader::ReadGeometry(const Json& value, const std::string& path) const {
  reader_.Object(
      value, path,
      {"cylinders", "mediaType", "tracksPerCylinder", "sectorsPerTrack", "bytesPerSector"});
  DiskGeometry g;
  for (const auto& [field, f] : value.items()) {
    const std::string fp = PathKey(path, field);
    if (field == "cylinders") g.cylinders = reader_.I64(f, fp);
    if (field == "mediaType") g.mediaType = reader_.U32(f, fp);
    if (field == "tracksPerCylinder") g.tracksPerCylinder = reader_.U32(f, fp);
    if (field == "sectorsPerTrack") g.sectorsPerTrack = reader_.U32(f, fp);
    if (field == "bytesPerSector") g.bytesPerSector = reader_.U32(f, fp);
  }
  return g;
}

// Keys are drive numbers in decimal or "0x..." up to 0xFFFFFFFF. The duplicate check compares
// numbers, not key texts, because "1" and "0x1" give the same drive. A null value gives a drive
// with no geometry.
std::map<std::uint32_t, PhysicalDrive> MachineReader::ReadPhysicalDrives(
    const Json& value, const std::string& path) const {
  reader_.AnyObject(value, path);
  std::map<std::uint32_t, PhysicalDrive> drives;
  for (const auto& [key, x] : value.items()) {
    const std::string at = PathKey(path, key);
    const auto n = static_cast<std::uint32_t>(reader_.IndexKey(key, at, 0xFFFFFFFFu));
    if (drives.count(n))
      reader_.Fail(at, "physical drive " + std::to_string(n) + " is listed twice");
    PhysicalDrive drive;
    if (!x.is_null()) {
      reader_.Object(x, at, {"geometry"});
      if (const Json* g = JsonReader::Member(x, "geometry")) {
        drive.geometry = ReadGeometry(*g, PathKey(at, "geometry"));
      }
    }
    drives[n] = drive;
  }
  return drives;
}

// class and path are required, and both are tested for presence before either is read. class
// accepts only disk, cdrom and floppy.
std::vector<Interface> MachineReader::ReadInterfaces(const Json& value,
                                                     const std::string& path) const {
  reader_.Array(value, path);
  std::vector<Interface> interfaces;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const Json& x = value[i];
    const std::string at = PathIndex(path, i);
    reader_.Object(
        x, at, {"class", "path", "deviceNumber", "instanceId", "properties", "parents", "eject"});
    Interface itf;
    const Json* cls = JsonReader::Member(x, "class");
    const Json* devicePath = JsonReader::Member(x, "path");
    if (!cls) reader_.Fail(at, "an interface needs \"class\" (\"disk\", \"cdrom\" or \"floppy\")");
    if (!devicePath) reader_.Fail(at, "an interface needs \"path\"");
    const std::string clsPath = PathKey(at, "class");
    const std::string clsText = reader_.Utf8(*cls, clsPath);
    if (clsText == "disk") {
      itf.interfaceClass = InterfaceClass::kDisk;
    } else if (clsText == "cdrom") {
      itf.interfaceClass = InterfaceClass::kCdrom;
    } else if (clsText == "floppy") {
      itf.interfaceClass = InterfaceClass::kFloppy;
    } else {
      reader_.Fail(clsPath,
                   "unknown interface class \"" + clsText + "\" (expected disk, cdrom or floppy)");
    }
    itf.path = reader_.Text(*devicePath, PathKey(at, "path"));
    if (const Json* n = JsonReader::Member(x, "deviceNumber")) {
      itf.deviceNumber = ReadDeviceNumber(*n, PathKey(at, "deviceNumber"));
    }
    if (const Json* id = JsonReader::Member(x, "instanceId")) {
      itf.instanceId = reader_.Text(*id, PathKey(at, "instanceId"));
    }
    if (const Json* props = JsonReader::Member(x, "properties")) {
      const std::string pp = PathKey(at, "properties");
      reader_.Object(*props, pp, {"class", "friendlyName", "deviceDesc", "removalPolicy"});
      for (const auto& [field, f] : props->items()) {
        // A null property is skipped and stays absent.
        if (f.is_null()) continue;
        const std::string fp = PathKey(pp, field);
        if (field == "class") itf.className = reader_.Text(f, fp);
        if (field == "friendlyName") itf.friendlyName = reader_.Text(f, fp);
        if (field == "deviceDesc") itf.deviceDesc = reader_.Text(f, fp);
        if (field == "removalPolicy") itf.removalPolicy = reader_.U32(f, fp);
      }
    }
    if (const Json* parents = JsonReader::Member(x, "parents")) {
      const std::string pp = PathKey(at, "parents");
      reader_.Array(*parents, pp);
      for (std::size_t k = 0; k < parents->size(); ++k) {
        // Parents are kept in array order, each as 8-bit text.
        itf.parents.push_back(reader_.Text((*parents)[k], PathIndex(pp, k)));
      }
    }
    // eject holds only vetoes. Without it, vetoes stays 0.
    if (const Json* eject = JsonReader::Member(x, "eject")) {
      const std::string ep = PathKey(at, "eject");
      reader_.Object(*eject, ep, {"vetoes"});
      if (const Json* v = JsonReader::Member(*eject, "vetoes")) {
        itf.vetoes = reader_.U32(*v, PathKey(ep, "vetoes"));
      }
    }
    interfaces.push_back(std::move(itf));
  }
  return interfaces;
}

// Without hostControllers the tree is empty. Controller numbers must be distinct, and hub names go
// into one set shared by every controller, so each name is unique in the whole tree.
std::shared_ptr<const UsbTree> MachineReader::ReadUsb(const Json& value,
                                                      const std::string& path) const {
  reader_.Object(value, path, {"hostControllers"});
  auto tree = std::make_shared<UsbTree>();
  const Json* controllers = JsonReader::Member(value, "hostControllers");
  if (!controllers) return tree;
  const std::string cp = PathKey(path, "hostControllers");
  reader_.Array(*controllers, cp);
  std::set<std::string> hubNames;
  for (std::size_t i = 0; i < controllers->size(); ++i) {
    const Json& x = (*controllers)[i];
    const std::string at = PathIndex(cp, i);
    reader_.Object(x, at, {"number", "driverKeyName", "rootHub"});
    HostController hc;
    const Json* number = JsonReader::Member(x, "number");
    if (!number) reader_.Fail(at, "a host controller needs \"number\"");
    hc.number = reader_.U32(*number, PathKey(at, "number"));
    for (const HostController& other : tree->hostControllers) {
      if (other.number == hc.number) {
        reader_.Fail(PathKey(at, "number"),
                     "host controller " + std::to_string(hc.number) + " is listed twice");
      }
    }
    // driverKeyName starts from the number, so 3 gives the class key followed by "\\0003". Absent
    // or true keeps that default, a string replaces it, and false removes it. Any other type fails
    // inside Bool.
    hc.driverKeyName = DefaultDriverKeyName(hc.number);
    if (const Json* key = JsonReader::Member(x, "driverKeyName")) {
      const std::string kp = PathKey(at, "driverKeyName");
      if (key->is_string()) {
        hc.driverKeyName = reader_.Text(*key, kp);
      } else if (!reader_.Bool(*key, kp)) {
        hc.driverKeyName.reset();
      }
    }
    if (const Json* hub = JsonReader::Member(x, "rootHub")) {
      hc.rootHub = ReadHub(*hub, PathKey(at, "rootHub"), hubNames);
    }
    tree->hostControllers.push_back(std::move(hc));
  }
  return tree;
}

// Reads a hub and, recursively, the hubs on its ports, all sharing `names`. A hub's name is
// inserted before its ports are read, so a child that repeats its parent's name fails at the
// child. Names are compared after case folding.
std::unique_ptr<Hub> MachineReader::ReadHub(const Json& value, const std::string& path,
                                            std::set<std::string>& names) const {
  reader_.Object(value, path, {"name", "ports", "open", "nodeInformation"});
  auto hub = std::make_unique<Hub>();
  const Json* name = JsonReader::Member(value, "name");
  if (!name) reader_.Fail(path, "a hub needs \"name\"");
  hub->name = reader_.Text(*name, PathKey(path, "name"));
  if (!names.insert(FoldCase(hub->name)).second) {
    reader_.Fail(PathKey(path, "name"), "hub name \"" + hub->name + "\" is used twice");
  }
  if (const Json* open = JsonReader::Member(value, "open")) {
    hub->open = reader_.Bool(*open, PathKey(path, "open"));
  }
  if (const Json* info = JsonReader::Member(value, "nodeInformation")) {
    hub->nodeInformation = reader_.Bool(*info, PathKey(path, "nodeInformation"));
  }
  if (const Json* ports = JsonReader::Member(value, "ports")) {
    const std::string pp = PathKey(path, "ports");
    reader_.Array(*ports, pp);
    // Array position i is port i+1, so a hub holds at most 255 entries.
    if (ports->size() > 255) reader_.Fail(pp, "a hub has at most 255 ports");
    for (std::size_t i = 0; i < ports->size(); ++i) {
      const Json& x = (*ports)[i];
      const std::string at = PathIndex(pp, i);
      Port port;
      // A null entry still adds an empty, unconnected port, so the ports after it keep their
      // numbers.
      if (!x.is_null()) {
        reader_.Object(x, at, {"status", "hub", "device"});
        const Json* status = JsonReader::Member(x, "status");
        const Json* child = JsonReader::Member(x, "hub");
        const Json* device = JsonReader::Member(x, "device");
        if (child) port.hub = ReadHub(*child, PathKey(at, "hub"), names);
        if (device) port.device = ReadUsbDevice(*device, PathKey(at, "device"));
        // Without status, a port holding a hub or a device counts as connected (kPortConnected)
        // and an empty one as 0. A given status is taken as written, whatever the port holds.
        port.status = status ? reader_.U32(*status, PathKey(at, "status"))
                             : ((child || device) ? kPortConnected : 0);
      }
      hub->ports.push_back(std::move(port));
    }
  }
  return hub;
}

UsbDevice MachineReader::ReadUsbDevice(const Json& value, const std::string& path) const {
  reader_.Object(value, path,
                 {"descriptor", "languages", "strings", "rawStrings", "configuration",
                  "rawConfiguration", "connectionInformation"});
  UsbDevice device;
  DeviceDescriptorFields fields;
  // The device descriptor is built even when "descriptor" is absent, from default fields.
  if (const Json* d = JsonReader::Member(value, "descriptor")) {
    const std::string dp = PathKey(path, "descriptor");
    reader_.Object(*d, dp,
                   {"bcdUSB", "bDeviceClass", "bDeviceSubClass", "bDeviceProtocol",
                    "bMaxPacketSize0", "idVendor", "idProduct", "bcdDevice", "iManufacturer",
                    "iProduct", "iSerialNumber", "bNumConfigurations"});
    for (const auto& [field, f] : d->items()) {
      const std::string fp = PathKey(dp, field);
      if (field == "bcdUSB") fields.bcdUSB = reader_.U16(f, fp);
      if (field == "bDeviceClass") fields.bDeviceClass = reader_.U8(f, fp);
      if (field == "bDeviceSubClass") fields.bDeviceSubClass = reader_.U8(f, fp);
      if (field == "bDeviceProtocol") fields.bDeviceProtocol = reader_.U8(f, fp);
      if (field == "bMaxPacketSize0") fields.bMaxPacketSize0 = reader_.U8(f, fp);
      if (field == "idVendor") fields.idVendor = reader_.U16(f, fp);
      if (field == "idProduct") fields.idProduct = reader_.U16(f, fp);
      if (field == "bcdDevice") fields.bcdDevice = reader_.U16(f, fp);
      if (field == "iManufacturer") fields.iManufacturer = reader_.U8(f, fp);
      if (field == "iProduct") fields.iProduct = reader_.U8(f, fp);
      if (field == "iSerialNumber") fields.iSerialNumber = reader_.U8(f, fp);
      if (field == "bNumConfigurations") fields.bNumConfigurations = reader_.U8(f, fp);
    }
  }
  device.deviceDescriptor = BuildDeviceDescriptor(fields);

  if (const Json* langs = JsonReader::Member(value, "languages")) {
    const std::string lp = PathKey(path, "languages");
    reader_.Array(*langs, lp);
    // The language list is capped at usb_descriptor::kMaxStringUnits entries before it is laid out
    // as string 0.
    if (langs->size() > usb_descriptor::kMaxStringUnits) reader_.Fail(lp, "too many languages");
    std::vector<std::uint16_t> ids;
    for (std::size_t i = 0; i < langs->size(); ++i) {
      ids.push_back(reader_.U16((*langs)[i], PathIndex(lp, i)));
    }
    device.strings[0] = BuildLanguageDescriptor(ids);
  }
  if (const Json* strings = JsonReader::Member(value, "strings")) {
    const std::string sp = PathKey(path, "strings");
    reader_.AnyObject(*strings, sp);
    for (const auto& [key, text] : strings->items()) {
      const std::string at = PathKey(sp, key);
      // Index keys are decimal or "0x..." up to 255. Index 0 is refused, because string 0 is built
      // from languages.
      const auto index = static_cast<std::uint8_t>(reader_.IndexKey(key, at, 0xFF));
      if (index == 0) reader_.Fail(at, "string 0 is the language list; use \"languages\"");
      // The text goes through UTF-16 into a string descriptor. Invalid UTF-8 fails, and so does a
      // text longer than 126 units.
      const auto utf16 = Utf8ToUtf16(reader_.Utf8(text, at));
      if (!utf16) reader_.Fail(at, "text is not valid UTF-8");
      auto descriptor = BuildStringDescriptor(*utf16);
      if (!descriptor)
        reader_.Fail(at, "text is longer than a string descriptor holds (126 units)");
      device.strings[index] = std::move(*descriptor);
    }
  }
  // Raw strings replace built ones of the same index.
  if (const Json* raw = JsonReader::Member(value, "rawStrings")) {
    const std::string rp = PathKey(path, "rawStrings");
    reader_.AnyObject(*raw, rp);
    for (const auto& [key, bytes] : raw->items()) {
      const std::string at = PathKey(rp, key);
      // rawStrings accept any index, 0 included. They are read after languages and strings, so
      // their bytes replace whatever was built at that index.
      const auto index = static_cast<std::uint8_t>(reader_.IndexKey(key, at, 0xFF));
      device.strings[index] = reader_.Bytes(bytes, at);
    }
  }
  if (const Json* c = JsonReader::Member(value, "configuration")) {
    const std::string cp = PathKey(path, "configuration");
    reader_.Object(*c, cp, {"bConfigurationValue", "iConfiguration", "bmAttributes", "bMaxPower"});
    ConfigurationFields config;
    // The packet size follows bcdUSB as read from "descriptor" above: 0x0200 or more gives 512,
    // and 0x0110 gives 64.
    config.maxPacketSize = fields.bcdUSB >= 0x0200 ? 512 : 64;
    for (const auto& [field, f] : c->items()) {
      const std::string fp = PathKey(cp, field);
      if (field == "bConfigurationValue") config.bConfigurationValue = reader_.U8(f, fp);
      if (field == "iConfiguration") config.iConfiguration = reader_.U8(f, fp);
      if (field == "bmAttributes") config.bmAttributes = reader_.U8(f, fp);
      if (field == "bMaxPower") config.bMaxPower = reader_.U8(f, fp);
    }
    device.configuration = BuildConfigurationDescriptor(config);
  }
  // Read after configuration, so when both keys are given these bytes are the ones kept.
  if (const Json* raw = JsonReader::Member(value, "rawConfiguration")) {
    device.configuration = reader_.Bytes(*raw, PathKey(path, "rawConfiguration"));
  }
  if (const Json* info = JsonReader::Member(value, "connectionInformation")) {
    device.connectionInformation = reader_.Bool(*info, PathKey(path, "connectionInformation"));
  }
  return device;
}

std::map<std::string, Device> MachineReader::ReadDevices(const Json& value,
                                                         const std::string& path) const {
  reader_.AnyObject(value, path);
  std::map<std::string, Device> devices;
  // Each key is a device name, and its body is read under its own path.
  for (const auto& [key, x] : value.items()) {
    devices.emplace(key, ReadDevice(x, PathKey(path, key)));
  }
  return devices;
}

Device MachineReader::ReadDevice(const Json& value, const std::string& path) const {
  reader_.Object(
      value, path,
      {"scsi", "scsiDefault", "ata", "ataDefault", "delayMs", "responder", "params", "failReason"});
  Device device;
  if (const Json* rules = JsonReader::Member(value, "scsi")) {
    const std::string rp = PathKey(path, "scsi");
    reader_.Array(*rules, rp);
    for (std::size_t i = 0; i < rules->size(); ++i) {
      device.scsi.push_back(ReadScsiRule((*rules)[i], PathIndex(rp, i)));
    }
  }
  if (const Json* rules = JsonReader::Member(value, "ata")) {
    const std::string rp = PathKey(path, "ata");
    reader_.Array(*rules, rp);
    for (std::size_t i = 0; i < rules->size(); ++i) {
      device.ata.push_back(ReadAtaRule((*rules)[i], PathIndex(rp, i)));
    }
  }
  // One hit counter per rule, all starting at zero. They are sized only after both rule lists are
  // complete.
  device.scsiHits.assign(device.scsi.size(), 0);
  device.ataHits.assign(device.ata.size(), 0);
  // scsiDefault accepts check-condition or fail, and ataDefault accepts fail or aborted. A missing
  // key keeps the model's default.
  if (const Json* d = JsonReader::Member(value, "scsiDefault")) {
    const std::string dp = PathKey(path, "scsiDefault");
    const std::string text = reader_.Utf8(*d, dp);
    if (text == "check-condition") {
      device.scsiDefault = Answer::Kind::kCheckCondition;
    } else if (text == "fail") {
      device.scsiDefault = Answer::Kind::kFail;
    } else {
      reader_.Fail(dp,
                   "unknown default \"" + text + "\" (expected \"check-condition\" or \"fail\")");
    }
  }
  if (const Json* d = JsonReader::Member(value, "ataDefault")) {
    const std::string dp = PathKey(path, "ataDefault");
    const std::string text = reader_.Utf8(*d, dp);
    if (text == "fail") {
      device.ataDefault = Answer::Kind::kFail;
    } else if (text == "aborted") {
      device.ataDefault = Answer::Kind::kAborted;
    } else {
      reader_.Fail(dp, "unknown default \"" + text + "\" (expected \"fail\" or \"aborted\")");
    }
  }
  if (const Json* r = JsonReader::Member(value, "failReason")) {
    device.failReason = ReadReason(*r, PathKey(path, "failReason"));
  }
  if (const Json* d = JsonReader::Member(value, "delayMs")) {
    // delayMs may not exceed kMaxDelayMs. 60000 is accepted and 60001 fails.
    device.delayMs =
        static_cast<std::uint32_t>(reader_.Number(*d, PathKey(path, "delayMs"), kMaxDelayMs));
  }
  const Json* params = JsonReader::Member(value, "params");
  if (const Json* r = JsonReader::Member(value, "responder")) {
    const std::string rp = PathKey(path, "responder");
    const std::string name = reader_.Utf8(*r, rp);
    const ResponderFactory factory = FindResponder(name);
    if (!factory) {
      std::string known;
      // An unknown name fails with the registry's names joined by ", ", or "none" when the
      // registry is empty.
      for (const std::string& n : ResponderNames()) known += (known.empty() ? "" : ", ") + n;
      reader_.Fail(rp, "unknown responder \"" + name +
                           "\" (known: " + (known.empty() ? std::string("none") : known) + ")");
    }
    const std::string pp = PathKey(path, "params");
    // params must be an object. It is checked before the factory sees it.
    if (params) reader_.AnyObject(*params, pp);
    try {
      // The factory gets params, or an empty object when params is absent. An
      // std::invalid_argument it throws is reported at the params path, even when params was not
      // given.
      device.responder = factory(params ? *params : Json::object());
    } catch (const std::invalid_argument& e) {
      reader_.Fail(pp, e.what());
    }
  } else if (params) {
    // params without a responder has no reader, so it is refused.
    reader_.Fail(PathKey(path, "params"), "parameters without a \"responder\"");
  }
  return device;
}

// Counts the keys that choose an answer; the rule's other keys, and status for ATA, are passed
// over. Exactly one must be present, so {"ok": true, "fail": true} counts 2 and fails. transferred
// and reason are checked after the loop, so they may come before or after their answer key.
Answer MachineReader::ReadAnswer(const Json& rule, const std::string& path,
                                 CommandKind kind) const {
  Answer answer;
  int answers = 0;
  for (const auto& [key, x] : rule.items()) {
    const std::string at = PathKey(path, key);
    if (key == "data") {
      answer.kind = Answer::Kind::kData;
      // data is read as a block by ReadBlock.
      answer.data = ReadBlock(reader_, x, at);
    } else if (key == "ok") {
      // ok and fail accept only true; the value carries no other choice.
      reader_.True(x, at);
      answer.kind = Answer::Kind::kOk;
    } else if (key == "fail") {
      reader_.True(x, at);
      answer.kind = Answer::Kind::kFail;
    } else if (key == "status" && kind == CommandKind::kScsi) {
      if (reader_.Utf8(x, at) != "check-condition") {
        reader_.Fail(at, "unknown status " + x.dump() + " (expected \"check-condition\")");
      }
      answer.kind = Answer::Kind::kCheckCondition;
    } else {
      continue;
    }
    ++answers;
  }
  const std::string forms = kind == CommandKind::kScsi ? "\"data\", \"ok\", \"fail\" or \"status\""
                                                       : "\"data\", \"ok\" or \"fail\"";
  if (answers == 0) reader_.Fail(path, "a rule needs an answer: " + forms);
  if (answers > 1)
    reader_.Fail(path, "a rule has one answer, this one has " + std::to_string(answers));
  if (const Json* t = JsonReader::Member(rule, "transferred")) {
    const std::string tp = PathKey(path, "transferred");
    // transferred goes only with a data or ok answer; with fail or check-condition it is an error.
    if (answer.kind != Answer::Kind::kData && answer.kind != Answer::Kind::kOk) {
      reader_.Fail(tp, "\"transferred\" goes with a \"data\" or \"ok\" answer");
    }
    answer.transferred = reader_.U32(*t, tp);
  }
  if (const Json* r = JsonReader::Member(rule, "reason")) {
    const std::string rp = PathKey(path, "reason");
    // reason goes only with a fail answer. A failure without one takes the device's failReason.
    if (answer.kind != Answer::Kind::kFail)
      reader_.Fail(rp, "\"reason\" goes with a \"fail\" answer");
    answer.reason = ReadReason(*r, rp);
  }
  return answer;
}

FailureReason MachineReader::ReadReason(const Json& value, const std::string& path) const {
  // Fail never returns, so an unknown text ends here and no value is returned after it.
  const std::string text = reader_.Utf8(value, path);
  if (const auto reason = ReasonFromText(text)) return *reason;
  reader_.Fail(path, "unknown reason \"" + text +
                         "\" (expected \"needs-privilege\", \"not-supported\", \"no-medium\", "
                         "\"device-gone\" or \"io-error\")");
}

namespace {
// SCSI directions may be none; ATA flags must be in or out.
Direction ReadDirection(const JsonReader& reader, const Json& value, const std::string& path,
                        bool allowNone) {
  const std::string text = reader.Utf8(value, path);
  if (text == "in") return Direction::kIn;
  if (text == "out") return Direction::kOut;
  if (text == "none" && allowNone) return Direction::kNone;
  reader.Fail(path, "unknown direction \"" + text +
                        (allowNone ? "\" (expected \"in\", \"out\" or \"none\")"
                                   : "\" (expected \"in\" or \"out\")"));
}
}  // namespace

ScsiRule MachineReader::ReadScsiRule(const Json& value, const std::string& path) const {
  reader_.Object(value, path,
                 {"cdb", "direction", "transfer", "times", "data", "ok", "fail", "status",
                  "transferred", "reason"});
  ScsiRule rule;
  const Json* cdb = JsonReader::Member(value, "cdb");
  // cdb is required and given as hex bytes. Its length must be one IsValidCdbLength accepts, so a
  // 7-byte cdb fails with the accepted lengths in the message.
  if (!cdb) reader_.Fail(path, "a SCSI rule needs \"cdb\"");
  const std::string cp = PathKey(path, "cdb");
  rule.cdb = reader_.Bytes(*cdb, cp);
  if (!scsi_block::IsValidCdbLength(rule.cdb.size())) {
    reader_.Fail(cp, std::to_string(rule.cdb.size()) +
                         " bytes is not a valid CDB length (1, 6, 8, 9, 10, 12 or 16)");
  }
  if (const Json* d = JsonReader::Member(value, "direction")) {
    rule.direction = ReadDirection(reader_, *d, PathKey(path, "direction"), true);
  }
  if (const Json* t = JsonReader::Member(value, "transfer")) {
    rule.transfer = reader_.U32(*t, PathKey(path, "transfer"));
  }
  if (const Json* t = JsonReader::Member(value, "times")) {
    rule.times = reader_.U32(*t, PathKey(path, "times"));
  }
  rule.answer = ReadAnswer(value, path, CommandKind::kScsi);
  return rule;
}

AtaRule MachineReader::ReadAtaRule(const Json& value, const std::string& path) const {
  // Only the keys an ATA rule can use are allowed here, so status is refused before ReadAnswer
  // runs.
  reader_.Object(value, path, {"taskFile", "flags", "times", "data", "ok", "fail", "reason"});
  AtaRule rule;
  const Json* taskFile = JsonReader::Member(value, "taskFile");
  if (!taskFile) reader_.Fail(path, "an ATA rule needs \"taskFile\"");
  const std::string tp = PathKey(path, "taskFile");
  const auto bytes = reader_.Bytes(*taskFile, tp);
  // A task file is exactly seven bytes and is copied into the rule's fixed array in order.
  if (bytes.size() != rule.taskFile.size()) {
    reader_.Fail(tp, std::to_string(bytes.size()) +
                         " bytes; a task file has 7 (features, sector count, LBA low, LBA mid, "
                         "LBA high, device, command)");
  }
  std::copy(bytes.begin(), bytes.end(), rule.taskFile.begin());
  if (const Json* f = JsonReader::Member(value, "flags")) {
    rule.flags = ReadDirection(reader_, *f, PathKey(path, "flags"), false);
  }
  if (const Json* t = JsonReader::Member(value, "times")) {
    rule.times = reader_.U32(*t, PathKey(path, "times"));
  }
  rule.answer = ReadAnswer(value, path, CommandKind::kAta);
  return rule;
}

void MachineReader::CheckDriveDevices(const std::vector<Drive>& drives,
                                      const std::map<std::string, Device>& devices,
                                      const std::string& drivesPath) const {
  // Builds the set of device names once, then checks each drive against it at that drive's index
  // path.
  std::set<std::string> known;
  for (const auto& [name, device] : devices) known.insert(name);
  for (std::size_t i = 0; i < drives.size(); ++i) {
    CheckDeviceKnown(drives[i], known, PathIndex(drivesPath, i));
  }
}

void MachineReader::CheckDeviceKnown(const Drive& drive, const std::set<std::string>& known,
                                     const std::string& drivePath) const {
  // A drive without a device always passes; one that names a device needs a key of "devices".
  if (drive.device && !known.count(*drive.device)) {
    reader_.Fail(PathKey(drivePath, "device"),
                 "names no device: \"" + *drive.device + "\" is not a key of \"devices\"");
  }
}

// Accepts "F", "F:" or "F:\\" in either case and returns the upper-case letter. "FG" and "1:"
// fail.
char MachineReader::ReadLetter(const Json& value, const std::string& path) const {
  const std::string text = reader_.Text(value, path);
  const char c = text.empty() ? 0 : text[0];
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  const bool shaped = text.size() == 1 || (text.size() == 2 && text[1] == ':') ||
                      (text.size() == 3 && text[1] == ':' && text[2] == '\\');
  if (!letter || !shaped)
    reader_.Fail(path, "expected a drive letter like \"F\", found " + value.dump());
  return static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
}

std::vector<Event> MachineReader::ReadEvents(const Json& value, const std::string& path,
                                             const Sections& machine) const {
  reader_.Array(value, path);
  // Starts from the machine's devices and grows with each set event's devices in list order, so an
  // arrive or set may name a device that only an earlier set added.
  std::set<std::string> knownDevices;
  for (const auto& [name, device] : machine.devices) knownDevices.insert(name);
  std::vector<Event> events;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const Json& x = value[i];
    const std::string at = PathIndex(path, i);
    reader_.Object(
        x, at, {"set", "arrive", "remove", "notify", "select", "click", "clickLink", "rightClick"});
    // Exactly one key per event, so an empty object (0 keys) fails here as well.
    if (x.size() != 1) {
      reader_.Fail(at, "an event has exactly one key, this one has " + std::to_string(x.size()));
    }
    const std::string key = x.begin().key();
    const Json& body = x.begin().value();
    const std::string bp = PathKey(at, key);
    Event event;
    if (key == "set") {
      event.kind = Event::Kind::kSet;
      Sections scratch;
      // The body is read into a separate Sections only to check it. The event keeps the body's
      // JSON text in event.json.
      ReadSections(body, bp, scratch);
      for (const auto& [name, device] : scratch.devices) knownDevices.insert(name);
      // Drives are checked only when the set names "drives"; otherwise scratch.drives holds no
      // entries to check.
      if (body.contains("drives")) {
        for (std::size_t k = 0; k < scratch.drives.size(); ++k) {
          CheckDeviceKnown(scratch.drives[k], knownDevices, PathIndex(PathKey(bp, "drives"), k));
        }
      }
      std::string names;
      // The label lists the section keys in body order: a body with "clock" then "drives" gives
      // "set clock, drives".
      for (const auto& [section, content] : body.items()) {
        names += (names.empty() ? "" : ", ") + section;
      }
      event.label = Label("set", names);
      event.json = body.dump();
    } else if (key == "arrive") {
      event.kind = Event::Kind::kArrive;
      const Drive drive = ReadDrive(body, bp);
      CheckDeviceKnown(drive, knownDevices, bp);
      event.letter = drive.letter;
      event.eventCode = notification::kDeviceArrival;
      event.deviceType = notification::kDeviceTypeVolume;
      // One bit per letter counted from A: E gives 1<<4 = 0x10.
      event.unitMask = 1u << (drive.letter - 'A');
      event.label = Label("arrive", std::string(1, drive.letter));
      event.json = body.dump();
    } else if (key == "remove" || key == "select") {
      // select takes only a letter and a label; the notification fields are filled only for
      // remove.
      event.kind = key == "remove" ? Event::Kind::kRemove : Event::Kind::kSelect;
      event.letter = ReadLetter(body, bp);
      if (event.kind == Event::Kind::kRemove) {
        event.eventCode = notification::kDeviceRemoveComplete;
        event.deviceType = notification::kDeviceTypeVolume;
        event.unitMask = 1u << (event.letter - 'A');
      }
      event.label = Label(key, std::string(1, event.letter));
    } else if (key == "notify") {
      event.kind = Event::Kind::kNotify;
      reader_.Object(body, bp, {"event", "deviceType", "unitMask", "flags"});
      const Json* code = JsonReader::Member(body, "event");
      // event is required. deviceType, unitMask and flags stay 0 unless given, and the label shows
      // the code in hex.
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
      event.label = Label("notify", HexLabel(event.eventCode));
    } else if (key == "click") {
      event.kind = Event::Kind::kClick;
      // controlId is capped at 0x7FFFFFFF so the cast to int never goes negative.
      event.controlId = static_cast<int>(reader_.Number(body, bp, 0x7FFFFFFF));
      event.label = Label("click", std::to_string(event.controlId));
    } else {
      // The allowed list leaves only clickLink and rightClick here. Both need a non-empty 8-bit
      // text.
      event.kind = key == "clickLink" ? Event::Kind::kClickLink : Event::Kind::kRightClick;
      event.text = reader_.Text(body, bp);
      if (event.text.empty()) reader_.Fail(bp, "expected a non-empty text");
      event.label = Label(key, event.text);
    }
    events.push_back(std::move(event));
  }
  return events;
}

}  // namespace zentrova::platform::sim
