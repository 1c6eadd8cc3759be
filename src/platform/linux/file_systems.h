#pragma once
// File systems and partition-table entries (libblkid), and the names the
// other OS gives file systems.

#include <cstdint>
#include <optional>
#include <string>

namespace zentrova::platform::linux_backend {

struct FileSystemId {
  std::string type;     // blkid TYPE: "vfat", "exfat", "ntfs", "ext4", ...
  std::string version;  // blkid VERSION: "FAT32", "FAT16", ...; may be empty
};

struct PartitionEntry {
  std::uint8_t type = 0;  // the MBR type byte; 0 on other tables
  bool bootable = false;  // the MBR boot flag
};

// Reads the file system signature of a device node; nothing when the node
// cannot be opened or carries no file system.
std::optional<FileSystemId> ProbeFileSystem(const std::string& nodePath);

// Reads entry `number` of the partition table of a whole-disk node.
std::optional<PartitionEntry> ProbePartitionEntry(const std::string& diskNodePath,
                                                  std::uint32_t number);

// The entry from udev's copy of the partition table (ID_PART_ENTRY_TYPE
// "0xc", ID_PART_ENTRY_FLAGS "0x80"), for when the disk cannot be read.
std::optional<PartitionEntry> EntryFromUdev(const std::optional<std::string>& scheme,
                                            const std::optional<std::string>& type,
                                            const std::optional<std::string>& flags);

// The file-system name as the other OS reports it: FAT12 and FAT16 are
// "FAT", FAT32 "FAT32", exfat "exFAT", ntfs "NTFS", iso9660 "CDFS", udf
// "UDF"; others keep their own name. A FAT of unknown width counts as
// FAT32 when the volume is larger than FAT16 can be.
std::string FileSystemDisplayName(const FileSystemId& id, std::uint64_t volumeBytes);

}  // namespace zentrova::platform::linux_backend
