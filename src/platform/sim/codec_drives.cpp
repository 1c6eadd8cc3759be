// The codec's drive sections: logical drives and physical drives.

#include "platform/ascii_case.h"
#include "platform/sim/machine_text.h"
#include "platform/sim/section_codec.h"

namespace zentrova::platform::sim {
namespace {

// All five geometry fields are written, whatever their values.
Json WriteGeometry(const DiskGeometry& g) {
  return Json{{"cylinders", g.cylinders},
              {"mediaType", g.mediaType},
              {"tracksPerCylinder", g.tracksPerCylinder},
              {"sectorsPerTrack", g.sectorsPerTrack},
              {"bytesPerSector", g.bytesPerSector}};
}

// The keys "recognized" and "rewrite" are the ones ReadPartition reads back into
// recognizedPartition and rewritePartition.
Json WritePartition(const PartitionInformation& p) {
  return Json{{"startingOffset", p.startingOffset},  {"partitionLength", p.partitionLength},
              {"hiddenSectors", p.hiddenSectors},    {"partitionNumber", p.partitionNumber},
              {"partitionType", p.partitionType},    {"bootIndicator", p.bootIndicator},
              {"recognized", p.recognizedPartition}, {"rewrite", p.rewritePartition}};
}

// The bus type is always written, and each text field only when set, converted from Latin-1 to
// UTF-8.
Json WriteDescriptor(const StorageDescriptorFields& d) {
  Json out = Json::object();
  out["busType"] = d.busType;
  if (d.vendor) out["vendor"] = Latin1ToUtf8(*d.vendor);
  if (d.product) out["product"] = Latin1ToUtf8(*d.product);
  if (d.revision) out["revision"] = Latin1ToUtf8(*d.revision);
  if (d.serial) out["serial"] = Latin1ToUtf8(*d.serial);
  return out;
}

// Block size and speeds are always written; the optional limits only when set, the cache only when
// non-zero and damaged blocks only when any are listed.
Json WriteMedium(const MediumModel& m) {
  Json out = Json::object();
  out["blockBytes"] = m.blockBytes;
  if (m.wrapBytes) out["wrapBytes"] = *m.wrapBytes;
  if (m.limboFromBytes) out["limboFromBytes"] = *m.limboFromBytes;
  if (m.cacheBytes) out["cacheBytes"] = m.cacheBytes;
  if (!m.damagedBlocks.empty()) out["damagedBlocks"] = m.damagedBlocks;
  out["writeBytesPerSecond"] = m.writeBytesPerSecond;
  out["readBytesPerSecond"] = m.readBytesPerSecond;
  out["accessMicroseconds"] = m.accessMicroseconds;
  return out;
}

}  // namespace

// Reads a drive's medium model; sizeBytes is the drive's lengthBytes, against which every offset
// and block number is checked.
MediumModel MachineReader::ReadMedium(const Json& value, const std::string& path,
                                      std::uint64_t sizeBytes) const {
  reader_.Object(value, path,
                 {"blockBytes", "wrapBytes", "limboFromBytes", "cacheBytes", "damagedBlocks",
                  "writeBytesPerSecond", "readBytesPerSecond", "accessMicroseconds"});
  MediumModel m;
  m.sizeBytes = sizeBytes;
  const auto number = [&](const char* key, std::uint64_t max) -> std::optional<std::uint64_t> {
    const Json* v = JsonReader::Member(value, key);
    if (!v) return std::nullopt;
    return reader_.Number(*v, PathKey(path, key), max);
  };
  if (const auto b = number("blockBytes", 65536)) {
    // A power of two has a single bit set, so b & (b - 1) is zero: 4096 passes, but 3072 gives
    // 1024 and is rejected.
    if (*b < 512 || (*b & (*b - 1)) != 0)
      reader_.Fail(PathKey(path, "blockBytes"), "a block size is a power of two from 512");
    m.blockBytes = static_cast<std::uint32_t>(*b);
  }
  // The drive length must split into whole blocks; with 4096-byte blocks, 1,000,000 bytes is
  // rejected.
  if (sizeBytes % m.blockBytes != 0)
    reader_.Fail(path, "lengthBytes is not a whole number of blocks");
  // Wrap and limbo offsets may not exceed the medium size and must be non-zero multiples of the
  // block size.
  const auto offsetKey = [&](const char* key) -> std::optional<std::uint64_t> {
    const auto v = number(key, sizeBytes);
    if (v && (*v == 0 || *v % m.blockBytes != 0))
      reader_.Fail(PathKey(path, key), "not a whole, non-zero number of blocks");
    return v;
  };
  m.wrapBytes = offsetKey("wrapBytes");
  m.limboFromBytes = offsetKey("limboFromBytes");
  m.cacheBytes = number("cacheBytes", sizeBytes).value_or(0);
  if (const Json* d = JsonReader::Member(value, "damagedBlocks")) {
    const std::string at = PathKey(path, "damagedBlocks");
    reader_.Array(*d, at);
    for (std::size_t i = 0; i < d->size(); ++i) {
      // Damaged block numbers run from 0 to the last block; a 1 MiB medium with 4096-byte blocks
      // allows 0 to 255. The set collapses repeated numbers.
      m.damagedBlocks.insert(
          reader_.Number((*d)[i], PathIndex(at, i), sizeBytes / m.blockBytes - 1));
    }
  }
  // Absent speeds keep the MediumModel defaults.
  m.writeBytesPerSecond = number("writeBytesPerSecond", ~0ull).value_or(m.writeBytesPerSecond);
  m.readBytesPerSecond = number("readBytesPerSecond", ~0ull).value_or(m.readBytesPerSecond);
  // The cap of one second keeps the cast to 32 bits lossless.
  m.accessMicroseconds = static_cast<std::uint32_t>(
      number("accessMicroseconds", 1'000'000).value_or(m.accessMicroseconds));
  return m;
}

Json WriteDeviceNumber(const DeviceNumber& n) {
  return Json{{"deviceType", n.deviceType},
              {"deviceNumber", n.deviceNumber},
              {"partitionNumber", n.partitionNumber}};
}

// Drives keep array order. A letter that already appears is rejected at the later drive's root;
// letters are compared after upper-casing, so "e:\\" and "E:\\" collide.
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

// The root is required and sets the letter. The other keys are read in whatever order the object
// gives them, and a null value is skipped and leaves the Drive default.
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
    // Empty text gives 0, which fails the letter test below.
    const char c = text.empty() ? 0 : text[0];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // The root must be exactly three characters, like "E:\\": a letter, a colon and a backslash.
    if (text.size() != 3 || !letter || text[1] != ':' || text[2] != '\\') {
      reader_.Fail(at, "bad drive root " + root->dump() +
                           " (expected a letter, a colon and a backslash, like \"E:\\\\\")");
    }
    // The letter is stored upper-case, which WriteDrive's Root and the duplicate check both rely
    // on.
    drive.letter = AsciiUpper(c);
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
      drive.descriptor = ReadDescriptor(x, at);
    } else if (key == "deviceNumber") {
      drive.deviceNumber = ReadDeviceNumber(x, at);
    } else if (key == "characteristics") {
      drive.characteristics = reader_.U32(x, at);
    } else if (key == "fileSystem") {
      drive.fileSystem = reader_.Text(x, at);
    } else if (key == "totalBytes") {
      drive.totalBytes = reader_.Number(x, at);
    } else if (key == "geometry") {
      drive.geometry = ReadGeometry(x, at);
    } else if (key == "partition") {
      drive.partition = ReadPartition(x, at);
    } else if (key == "device") {
      drive.device = reader_.Utf8(x, at);
    }
  }
  return drive;
}

// Null fields are skipped; busType is a number and the other four are text.
StorageDescriptorFields MachineReader::ReadDescriptor(const Json& value,
                                                      const std::string& path) const {
  reader_.Object(value, path, {"busType", "vendor", "product", "revision", "serial"});
  StorageDescriptorFields d;
  for (const auto& [field, f] : value.items()) {
    if (f.is_null()) continue;
    const std::string fp = PathKey(path, field);
    if (field == "busType") d.busType = reader_.U32(f, fp);
    if (field == "vendor") d.vendor = reader_.Text(f, fp);
    if (field == "product") d.product = reader_.Text(f, fp);
    if (field == "revision") d.revision = reader_.Text(f, fp);
    if (field == "serial") d.serial = reader_.Text(f, fp);
  }
  return d;
}

// Fields that are not given keep the DeviceNumber defaults.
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

// Cylinders are read as a signed 64-bit value; the other four fields as unsigned 32-bit values.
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

PartitionInformation MachineReader::ReadPartition(const Json& value,
                                                  const std::string& path) const {
  reader_.Object(value, path,
                 {"startingOffset", "partitionLength", "hiddenSectors", "partitionNumber",
                  "partitionType", "bootIndicator", "recognized", "rewrite"});
  PartitionInformation p;
  for (const auto& [field, f] : value.items()) {
    const std::string fp = PathKey(path, field);
    if (field == "startingOffset") p.startingOffset = reader_.I64(f, fp);
    if (field == "partitionLength") p.partitionLength = reader_.I64(f, fp);
    if (field == "hiddenSectors") p.hiddenSectors = reader_.U32(f, fp);
    if (field == "partitionNumber") p.partitionNumber = reader_.U32(f, fp);
    if (field == "partitionType") p.partitionType = reader_.U8(f, fp);
    if (field == "bootIndicator") p.bootIndicator = reader_.U8(f, fp);
    if (field == "recognized") p.recognizedPartition = reader_.U8(f, fp);
    if (field == "rewrite") p.rewritePartition = reader_.U8(f, fp);
  }
  return p;
}

// The root is always written; the drive type only when it is not fixed, and each open flag only
// when it is false.
Json WriteDrive(const Drive& d) {
  Json out = Json::object();
  out["root"] = d.Root();
  if (d.driveType != kDriveFixed) out["driveType"] = d.driveType;
  if (d.dosDevice) out["dosDevice"] = Latin1ToUtf8(*d.dosDevice);
  if (!d.openQuery) out["openQuery"] = false;
  if (!d.openVolume) out["openVolume"] = false;
  if (!d.openEject) out["openEject"] = false;
  if (d.descriptor) out["descriptor"] = WriteDescriptor(*d.descriptor);
  if (d.deviceNumber) out["deviceNumber"] = WriteDeviceNumber(*d.deviceNumber);
  if (d.characteristics) out["characteristics"] = *d.characteristics;
  if (d.fileSystem) out["fileSystem"] = Latin1ToUtf8(*d.fileSystem);
  if (d.totalBytes) out["totalBytes"] = *d.totalBytes;
  if (d.geometry) out["geometry"] = WriteGeometry(*d.geometry);
  if (d.partition) out["partition"] = WritePartition(*d.partition);
  if (d.device) out["device"] = *d.device;
  return out;
}

// Keys are drive numbers up to 0xFFFFFFFF, and two keys that parse to the same number are
// rejected. A null value gives a drive with no fields set.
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
      reader_.Object(x, at, {"geometry", "lengthBytes", "medium"});
      if (const Json* g = JsonReader::Member(x, "geometry")) {
        drive.geometry = ReadGeometry(*g, PathKey(at, "geometry"));
      }
      if (const Json* n = JsonReader::Member(x, "lengthBytes")) {
        drive.lengthBytes = reader_.Number(*n, PathKey(at, "lengthBytes"));
      }
      // The length is looked up before the medium whatever the key order, because ReadMedium
      // checks offsets and block numbers against it.
      if (const Json* m = JsonReader::Member(x, "medium")) {
        if (!drive.lengthBytes) reader_.Fail(PathKey(at, "medium"), "a medium needs lengthBytes");
        drive.medium = ReadMedium(*m, PathKey(at, "medium"), *drive.lengthBytes);
      }
    }
    drives[n] = drive;
  }
  return drives;
}

// Every drive is written, an empty one as {}, keyed by its decimal number in ascending order from
// the map.
Json WritePhysicalDrives(const std::map<std::uint32_t, PhysicalDrive>& drives) {
  Json out = Json::object();
  for (const auto& [n, drive] : drives) {
    Json d = Json::object();
    if (drive.geometry) d["geometry"] = WriteGeometry(*drive.geometry);
    if (drive.lengthBytes) d["lengthBytes"] = *drive.lengthBytes;
    if (drive.medium) d["medium"] = WriteMedium(*drive.medium);
    out[std::to_string(n)] = std::move(d);
  }
  return out;
}

}  // namespace zentrova::platform::sim
