/*
 * Reads file-system signatures and MBR partition entries through libblkid on an opened device
 * node, or from udev's partition properties. It also turns blkid type names into the names the
 * other OS uses. Each probe opens its own node, binds a blkid probe to that descriptor and frees
 * the probe on return, so the calls share no state.
 */
#include "platform/linux/file_systems.h"

#include <blkid/blkid.h>

#include <charconv>
#include <memory>

#include "platform/linux/sg_device.h"

namespace zentrova::platform::linux_backend {

namespace {

// The boot-flag bit of an MBR entry's flags, in the form that both blkid's partition flags and
// udev's ID_PART_ENTRY_FLAGS carry it.
constexpr int kBlkidBootFlag = 0x80;
// 4 GiB (4 << 30 bytes); a FAT volume of unknown width that is larger than this is taken as FAT32.
constexpr std::uint64_t kLargestFat16 = 4ULL << 30;

struct ProbeFree {
  void operator()(blkid_struct_probe* p) const { blkid_free_probe(p); }
};
using ProbePtr = std::unique_ptr<blkid_struct_probe, ProbeFree>;

ProbePtr NewProbe(const DeviceNode& node) {
  // A node that failed to open yields no probe, so the callers return nothing.
  if (!node.is_open()) return nullptr;
  ProbePtr probe(blkid_new_probe());
  // Offset 0 and size 0 bind the probe to the whole device.
  if (!probe || blkid_probe_set_device(probe.get(), node.fd(), 0, 0) != 0) return nullptr;
  return probe;
}

std::string Value(blkid_probe probe, const char* name) {
  const char* data = nullptr;
  if (blkid_probe_lookup_value(probe, name, &data, nullptr) != 0 || !data) return {};
  return data;
}

std::optional<std::uint32_t> Hex(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view s = *text;
  if (s.starts_with("0x")) s.remove_prefix(2);
  std::uint32_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  // Rejects empty text, a bare "0x" and trailing characters that are not hex digits; "0xc" gives
  // 12 and "0x80" gives 128.
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<FileSystemId> ProbeFileSystem(const std::string& nodePath) {
  const DeviceNode node(nodePath);
  ProbePtr probe = NewProbe(node);
  if (!probe) return std::nullopt;
  blkid_probe_enable_superblocks(probe.get(), 1);
  // Only TYPE and VERSION are requested. Partition probing is switched off, so a partition table
  // is not reported as a file system.
  blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_TYPE | BLKID_SUBLKS_VERSION);
  blkid_probe_enable_partitions(probe.get(), 0);
  // Any nonzero result gives nothing: no signature found, conflicting signatures, or an error.
  if (blkid_do_safeprobe(probe.get()) != 0) return std::nullopt;
  FileSystemId id{Value(probe.get(), "TYPE"), Value(probe.get(), "VERSION")};
  if (id.type.empty()) return std::nullopt;
  return id;
}

std::optional<PartitionEntry> ProbePartitionEntry(const std::string& diskNodePath,
                                                  std::uint32_t number) {
  const DeviceNode node(diskNodePath);
  ProbePtr probe = NewProbe(node);
  if (!probe) return std::nullopt;
  blkid_probe_enable_superblocks(probe.get(), 0);
  blkid_probe_enable_partitions(probe.get(), 1);
  blkid_partlist list = blkid_probe_get_partitions(probe.get());
  if (!list) return std::nullopt;
  // The entry is looked up by its partition number, not by its position in the list.
  blkid_partition part = blkid_partlist_get_partition_by_partno(list, static_cast<int>(number));
  if (!part) return std::nullopt;
  PartitionEntry entry;
  blkid_parttable table = blkid_partition_get_table(part);
  const char* scheme = table ? blkid_parttable_get_type(table) : nullptr;
  // Type and boot flag are read only from a "dos" table; on any other scheme the entry keeps type
  // 0 and is not bootable.
  if (scheme && std::string_view(scheme) == "dos") {
    entry.type = static_cast<std::uint8_t>(blkid_partition_get_type(part));
    entry.bootable = (blkid_partition_get_flags(part) & kBlkidBootFlag) != 0;
  }
  return entry;
}

std::optional<PartitionEntry> EntryFromUdev(const std::optional<std::string>& scheme,
                                            const std::optional<std::string>& type,
                                            const std::optional<std::string>& flags) {
  if (!scheme) return std::nullopt;
  PartitionEntry entry;
  // A missing scheme gives nothing; a scheme other than dos gives an entry with type 0 and no boot
  // flag.
  if (*scheme != "dos") return entry;
  // Absent or unparseable text falls back to 0; for example, a type of "0xc" gives 12 and flags of
  // "0x80" set bootable.
  entry.type = static_cast<std::uint8_t>(Hex(type).value_or(0));
  entry.bootable = (Hex(flags).value_or(0) & kBlkidBootFlag) != 0;
  return entry;
}

std::string FileSystemDisplayName(const FileSystemId& id, std::uint64_t volumeBytes) {
  if (id.type == "vfat" || id.type == "msdos") {
    if (id.version == "FAT32") return "FAT32";
    if (id.version == "FAT12" || id.version == "FAT16") return "FAT";
    // A vfat volume without VERSION counts as FAT32 at 8 GiB because that exceeds 4 GiB; at 2 GiB
    // it counts as FAT.
    return volumeBytes > kLargestFat16 ? "FAT32" : "FAT";
  }
  if (id.type == "exfat") return "exFAT";
  if (id.type == "ntfs" || id.type == "ntfs3") return "NTFS";
  if (id.type == "iso9660") return "CDFS";
  if (id.type == "udf") return "UDF";
  return id.type;
}

}  // namespace zentrova::platform::linux_backend
