#pragma once
// The fuzz targets. Each takes one input and must neither crash, read
// outside a buffer, nor hang, whatever the input says. The libFuzzer
// entry points and the regression test both call these.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zentrova::fuzz {

using Target = int (*)(const std::uint8_t* data, std::size_t size);

// The machine-file reader: refuses or accepts, never crashes.
int FuzzMachineReader(const std::uint8_t* data, std::size_t size);
// The probe cascade against a device whose answers come from the input.
int FuzzCascade(const std::uint8_t* data, std::size_t size);
// ATA identification and health decoding of a SATA drive.
int FuzzAtaInspection(const std::uint8_t* data, std::size_t size);
// A SATA disk behind a USB bridge: IDENTIFY and SMART answers through ATA
// PASS-THROUGH (16) from the input.
int FuzzBridgedDisk(const std::uint8_t* data, std::size_t size);
// The USB walk over arbitrary hubs, descriptors and strings.
int FuzzUsbWalk(const std::uint8_t* data, std::size_t size);
// A whole scan (association, partitions, grouping) on USB and SATA drives.
int FuzzScan(const std::uint8_t* data, std::size_t size);

// The request-block codec: decode, encode and decode again give the same
// fields, and encoding keeps every byte the decoder read.
int FuzzRequestCodec(const std::uint8_t* data, std::size_t size);
// The machine-file codec: Read(Write(m)) == m for every m Read accepts.
int FuzzMachineCodec(const std::uint8_t* data, std::size_t size);
// The Linux backend's SG_IO translation: blocks to commands, sense data,
// ATA return registers and errno to failure reasons.
int FuzzSgTranslation(const std::uint8_t* data, std::size_t size);
// A disk's S.M.A.R.T. data and thresholds through the attribute decoder,
// the health rules and the readings section of the report.
int FuzzHealth(const std::uint8_t* data, std::size_t size);
// The USB entries of a drive database (drivedb.h text) and the bridge
// lookups over them: any text is read or skipped, every pattern kept is
// matched without throwing or running away.
int FuzzDriveDatabase(const std::uint8_t* data, std::size_t size);
// The Linux backend over a captured device tree whose sysfs attributes,
// USB descriptors, udev properties and mount table come from the input.
int FuzzLinuxTree(const std::uint8_t* data, std::size_t size);

// Report composition with arbitrary table texts and service answers.
int FuzzReport(const std::uint8_t* data, std::size_t size);

// The service's query parser and answer composition.
int FuzzServiceQuery(const std::uint8_t* data, std::size_t size);

// The target of a name ("machine_reader", "cascade", ...), or nullptr.
Target FindTarget(std::string_view name);
// The names of every target, in the order of fuzz/targets.list.
std::vector<std::string_view> TargetNames();

}  // namespace zentrova::fuzz
