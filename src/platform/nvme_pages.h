#pragma once
// Byte layouts of the NVMe data the program reads and the simulated drives
// serve: Identify Controller (CNS 01h), Identify Namespace (CNS 00h) and the
// SMART / Health Information log page (log 02h). Numbers are little-endian;
// texts are ASCII, blank padded.

#include <cstddef>
#include <cstdint>

namespace zentrova::platform {

// Identify Controller, 4096 bytes.
//   offset size field
//   0      2    PCI vendor ID
//   2      2    PCI subsystem vendor ID
//   4      20   serial number
//   24     40   model number
//   64     8    firmware revision
//   262    1    error log page entries (zero based)
//   280    16   total NVM capacity in bytes
//   516    4    number of namespaces
namespace identify_controller {
inline constexpr std::size_t kBytes = 4096;
inline constexpr std::size_t kVendorId = 0;
inline constexpr std::size_t kSubsystemVendorId = 2;
inline constexpr std::size_t kSerial = 4;
inline constexpr std::size_t kSerialBytes = 20;
inline constexpr std::size_t kModel = 24;
inline constexpr std::size_t kModelBytes = 40;
inline constexpr std::size_t kFirmware = 64;
inline constexpr std::size_t kFirmwareBytes = 8;
inline constexpr std::size_t kErrorLogEntries = 262;
inline constexpr std::size_t kTotalCapacity = 280;
inline constexpr std::size_t kNamespaceCount = 516;
}  // namespace identify_controller

// Identify Namespace, 4096 bytes.
//   offset size field
//   0      8    namespace size in logical blocks
//   8      8    namespace capacity in logical blocks
//   16     8    namespace utilisation in logical blocks
//   25     1    number of LBA formats (zero based)
//   26     1    formatted LBA size: bits 3:0 the format in use
//   128    4*n  LBA formats: bits 23:16 the block size as a power of two
namespace identify_namespace {
inline constexpr std::size_t kBytes = 4096;
inline constexpr std::size_t kSize = 0;
inline constexpr std::size_t kCapacity = 8;
inline constexpr std::size_t kUtilisation = 16;
inline constexpr std::size_t kFormatCount = 25;
inline constexpr std::size_t kFormattedLbaSize = 26;
inline constexpr std::size_t kLbaFormats = 128;
inline constexpr std::size_t kLbaFormatBytes = 4;
inline constexpr std::uint8_t kFormatIndexMask = 0x0F;
inline constexpr unsigned kBlockSizeShift = 16;
}  // namespace identify_namespace

// SMART / Health Information log page, 512 bytes. The 16-byte counters
// are 128-bit numbers.
//   offset size field
//   0      1    critical warning (bit flags)
//   1      2    composite temperature in kelvin
//   3      1    available spare, percent
//   4      1    available spare threshold, percent
//   5      1    percentage used (may exceed 100)
//   32     16   data units read (thousands of 512-byte units)
//   48     16   data units written
//   64     16   host read commands
//   80     16   host write commands
//   112    16   power cycles
//   128    16   power-on hours
//   144    16   unsafe shutdowns
//   160    16   media and data integrity errors
//   176    16   error log entries
namespace health_log {
inline constexpr std::size_t kBytes = 512;
inline constexpr std::size_t kCriticalWarning = 0;
inline constexpr std::size_t kTemperature = 1;
inline constexpr std::size_t kAvailableSpare = 3;
inline constexpr std::size_t kSpareThreshold = 4;
inline constexpr std::size_t kPercentageUsed = 5;
inline constexpr std::size_t kDataUnitsRead = 32;
inline constexpr std::size_t kDataUnitsWritten = 48;
inline constexpr std::size_t kHostReadCommands = 64;
inline constexpr std::size_t kHostWriteCommands = 80;
inline constexpr std::size_t kPowerCycles = 112;
inline constexpr std::size_t kPowerOnHours = 128;
inline constexpr std::size_t kUnsafeShutdowns = 144;
inline constexpr std::size_t kMediaErrors = 160;
inline constexpr std::size_t kErrorLogEntries = 176;
inline constexpr std::size_t kCounterBytes = 16;
// One data unit is 1000 units of 512 bytes.
inline constexpr std::uint64_t kDataUnitBytes = 512000;
inline constexpr int kKelvinOffset = 273;  // degrees Celsius = kelvin - 273
}  // namespace health_log

}  // namespace zentrova::platform
