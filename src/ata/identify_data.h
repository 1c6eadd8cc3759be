#pragma once
// Decoders of the IDENTIFY DEVICE answer: 256 little-endian words, word w
// at bytes 2w (low) and 2w+1 (high). A word outside the bytes given reads
// as 0.
//   word     use
//   10-19    serial number, 20 characters
//   23-26    firmware revision, 8 characters
//   27-46    model number, 40 characters
//   76       SATA capabilities: bit 1 1.5 Gb/s, bit 2 3.0 Gb/s,
//            bit 3 6.0 Gb/s, bit 8 NCQ
//   82       bit 0 S.M.A.R.T
//   83       bit 3 APM, bit 9 AAM, bit 10 48-bit LBA
//   169      bit 0 TRIM
//   217      nominal media rotation rate: 0001 = non-rotating
//   0        general configuration: bit 15 set = not an ATA device
//   255      integrity word: signature A5 in the low byte, checksum in the
//            high byte (all 512 bytes add up to 0 modulo 256)

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zentrova::ata {

using Bytes = std::span<const std::uint8_t>;

namespace identify {
inline constexpr std::size_t kSerialFirst = 10, kSerialLast = 19;
inline constexpr std::size_t kFirmwareFirst = 23, kFirmwareLast = 26;
inline constexpr std::size_t kModelFirst = 27, kModelLast = 46;
inline constexpr std::size_t kSataCapabilities = 76;
inline constexpr std::size_t kCommandSets1 = 82;
inline constexpr std::size_t kCommandSets2 = 83;
inline constexpr std::size_t kDataSetManagement = 169;
inline constexpr std::size_t kRotationRate = 217;
inline constexpr std::size_t kGeneralConfiguration = 0;
inline constexpr std::size_t kIntegrity = 255;
inline constexpr std::uint16_t kNotAtaDevice = 0x8000;
inline constexpr std::uint8_t kIntegritySignature = 0xA5;
inline constexpr std::size_t kAnswerBytes = 512;
}  // namespace identify

// "SATA " and the GB2312 bytes of the Roman numeral one.
inline constexpr char kSata1Text[] = "SATA \xA2\xF1";
inline constexpr char kSolidStateRotation[] = "0001";

std::uint16_t Word(Bytes identify, std::size_t word);

// Whether 512 bytes from a device that may answer anything are an IDENTIFY
// DEVICE answer: an ATA device, the checksum right when the signature is
// there, a model that is not blank, and model, serial number and firmware
// made of printable ASCII (or zero padding).
bool IsIdentifyAnswer(Bytes identify);

// The word as four upper-case hex digits, high byte first ("7B6B").
std::string WordText(Bytes identify, std::size_t word);

// The supported features in their fixed order, joined by ", ".
std::string FeaturesText(Bytes identify);

// The SATA generation digit ("3", "2", "1" or empty) and its field text.
std::string SataDigit(Bytes identify);
std::string SataGenerationText(const std::string& digit);

// Appends the characters of words first..last pair by pair (high byte,
// then low byte). A zero byte ends what the word adds: a word with a zero
// high byte adds nothing, one with a zero low byte adds only its high byte.
void AppendAtaString(std::string& text, Bytes identify, std::size_t first, std::size_t last);

}  // namespace zentrova::ata
