/*
 * Extracts the ATA registers that a translation layer returns in sense data, and builds such sense
 * in reverse. ReturnedRegisters chooses descriptor or fixed parsing from the response code.
 * OutcomeRegisters combines those registers with the SCSI status and sense key: a CHECK CONDITION
 * with an error key is forced into an error status unless the device's own status shows success.
 * Registers always come out in ata_block's task-file order, error through status.
 */
#include "platform/sat_status_return.h"

#include <algorithm>

#include "platform/sense_data.h"

namespace zentrova::platform::sat {

namespace {

namespace ab = ata_block;
namespace sd = sense::descriptor;

// The ATA status return descriptor, from its type byte.
namespace ret {
inline constexpr std::size_t kAdditionalLength = 1;
inline constexpr std::uint8_t kAdditionalLengthValue = 0x0C;
// Two header bytes plus the additional length 0x0C make 14.
inline constexpr std::size_t kSize = 14;  // with its two header bytes
inline constexpr std::size_t kError = 3;
inline constexpr std::size_t kSectorCount = 5;
inline constexpr std::size_t kLbaLow = 7;
inline constexpr std::size_t kLbaMid = 9;
inline constexpr std::size_t kLbaHigh = 11;
inline constexpr std::size_t kDevice = 12;
inline constexpr std::size_t kStatus = 13;
}  // namespace ret

// The ATA registers in fixed-format sense.
namespace fixed_ata {
inline constexpr std::size_t kError = 3;
inline constexpr std::size_t kStatus = 4;
inline constexpr std::size_t kDevice = 5;
inline constexpr std::size_t kSectorCount = 6;
inline constexpr std::size_t kLbaLow = 9;
inline constexpr std::size_t kLbaMid = 10;
inline constexpr std::size_t kLbaHigh = 11;
inline constexpr std::size_t kMinLength = sense::fixed::kAscq + 1;
}  // namespace fixed_ata

// Positions 0 to 6 hold error, sector count, LBA low, mid, high, device and status, the order
// WriteAtaOutcome writes into the block.
TaskFile Registers(std::uint8_t error, std::uint8_t count, std::uint8_t low, std::uint8_t mid,
                   std::uint8_t high, std::uint8_t device, std::uint8_t status) {
  TaskFile registers{};
  registers[ab::kError] = error;
  registers[ab::kSectorCount] = count;
  registers[ab::kLbaLow] = low;
  registers[ab::kLbaMid] = mid;
  registers[ab::kLbaHigh] = high;
  registers[ab::kDevice] = device;
  registers[ab::kStatus] = status;
  return registers;
}

// Walks from the first descriptor up to the end the header declares, clipped to the span. Each
// step advances by 2 plus that descriptor's additional length, so the loop always moves on. Only a
// status return descriptor of at least 14 bytes that lies wholly inside counts; the first one
// found wins.
std::optional<TaskFile> FromDescriptors(std::span<const std::uint8_t> sense) {
  if (sense.size() < sd::kFirst) return std::nullopt;
  const std::size_t end = std::min(sense.size(), sd::kFirst + sense[sd::kAdditionalLength]);
  std::size_t at = sd::kFirst;
  while (at + 2 <= end) {
    const std::size_t length = 2 + sense[at + ret::kAdditionalLength];
    if (sense[at] == kStatusReturnDescriptor && length >= ret::kSize && at + length <= end) {
      const auto d = sense.subspan(at, length);
      return Registers(d[ret::kError], d[ret::kSectorCount], d[ret::kLbaLow], d[ret::kLbaMid],
                       d[ret::kLbaHigh], d[ret::kDevice], d[ret::kStatus]);
    }
    at += length;
  }
  return std::nullopt;
}

// Fixed-format sense holds the registers only when it says so: an
// information field marked valid, or the additional sense "ATA
// PASS-THROUGH INFORMATION AVAILABLE".
std::optional<TaskFile> FromFixed(std::span<const std::uint8_t> sense) {
  if (sense.size() < fixed_ata::kMinLength) return std::nullopt;
  // Either mark is enough; without both, any bytes in the register positions are not trusted.
  const bool valid = (sense[sense::fixed::kResponseCode] & sense::kInformationValid) != 0;
  const bool available = sense[sense::fixed::kAsc] == kAscNone &&
                         sense[sense::fixed::kAscq] == kAscqInformationAvailable;
  if (!valid && !available) return std::nullopt;
  using namespace fixed_ata;
  return Registers(sense[kError], sense[kSectorCount], sense[kLbaLow], sense[kLbaMid],
                   sense[kLbaHigh], sense[kDevice], sense[kStatus]);
}

// Keys that cannot be read count as an error; only NO SENSE and RECOVERED ERROR do not.
bool KeyReportsError(std::span<const std::uint8_t> sense) {
  const auto keys = sense::KeysOf(sense);
  return !keys || (keys->key != sense::kKeyNoSense && keys->key != sense::kKeyRecoveredError);
}

// A returned status of a completed command: ready, neither busy nor
// faulted nor in error. Some translations pair it with an error key (libata
// on QEMU's AHCI answers CK_COND after PIO data-in with ABORTED COMMAND and
// the status 58h, DRQ still set); the device's own status wins, as it does
// for smartctl.
bool StatusShowsSuccess(const std::optional<TaskFile>& registers) {
  // Only BSY, DRDY, DF and ERR are examined, so DRQ is ignored. 58h masks to 40h and counts as
  // success; 51h masks to 41h and does not. Missing registers never count as success.
  constexpr std::uint8_t kStatusBusy = 0x80;  // BSY
  constexpr std::uint8_t kLooked =
      kStatusBusy | ab::kStatusReady | ab::kStatusDeviceFault | ab::kStatusError;
  return registers && ((*registers)[ab::kStatus] & kLooked) == ab::kStatusReady;
}

}  // namespace

std::optional<TaskFile> ReturnedRegisters(std::span<const std::uint8_t> sense) {
  if (sense.empty()) return std::nullopt;
  // Descriptor codes go to FromDescriptors and fixed codes to FromFixed; any other response code
  // gives nothing.
  const std::uint8_t code = sense[0] & sense::kResponseCodeMask;
  if (code == sense::kDescriptorCurrent || code == sense::kDescriptorDeferred) {
    return FromDescriptors(sense);
  }
  if (code == sense::kFixedCurrent || code == sense::kFixedDeferred) return FromFixed(sense);
  return std::nullopt;
}

std::optional<TaskFile> OutcomeRegisters(std::uint8_t scsiStatus,
                                         std::span<const std::uint8_t> sense) {
  std::optional<TaskFile> registers = ReturnedRegisters(sense);
  // The registers pass through unchanged unless three things hold: CHECK CONDITION, an error key,
  // and no ready status from the device.
  if (scsiStatus != scsi_block::kStatusCheckCondition || !KeyReportsError(sense) ||
      StatusShowsSuccess(registers)) {
    return registers;
  }
  // Starts from the returned registers, or zeros when there are none, and sets ERR. An empty error
  // register becomes ABRT. Example: no registers with ABORTED COMMAND gives status 01h and error
  // 04h, which StatusReportsFailure reads as failed.
  TaskFile failed = registers.value_or(TaskFile{});
  failed[ab::kStatus] |= ab::kStatusError;
  if (failed[ab::kError] == 0) failed[ab::kError] = ab::kErrorAbort;
  return failed;
}

std::vector<std::uint8_t> StatusReturnSense(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq,
                                            const TaskFile& registers) {
  // Holds the sense header plus one 14-byte descriptor, and the header's additional length is set
  // to that single descriptor.
  std::vector<std::uint8_t> out(sd::kFirst + ret::kSize, 0);
  out[0] = sense::kDescriptorCurrent;
  out[sd::kSenseKey] = key;
  out[sd::kAsc] = asc;
  out[sd::kAscq] = ascq;
  out[sd::kAdditionalLength] = static_cast<std::uint8_t>(ret::kSize);
  const auto d = std::span(out).subspan(sd::kFirst);
  d[0] = kStatusReturnDescriptor;
  d[ret::kAdditionalLength] = ret::kAdditionalLengthValue;
  d[ret::kError] = registers[ab::kError];
  d[ret::kSectorCount] = registers[ab::kSectorCount];
  d[ret::kLbaLow] = registers[ab::kLbaLow];
  d[ret::kLbaMid] = registers[ab::kLbaMid];
  d[ret::kLbaHigh] = registers[ab::kLbaHigh];
  d[ret::kDevice] = registers[ab::kDevice];
  d[ret::kStatus] = registers[ab::kStatus];
  return out;
}

}  // namespace zentrova::platform::sat
