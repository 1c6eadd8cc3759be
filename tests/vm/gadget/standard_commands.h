#pragma once
// The commands the kernel needs to attach a disk, answered from a small
// disk image of zeros with one partition in its table: TEST UNIT READY,
// REQUEST SENSE, INQUIRY, MODE SENSE, READ CAPACITY, READ and WRITE, and
// the no-data commands the kernel sends around them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scsi_answer.h"

namespace zentrova::vm {

// The inquiry texts of the disk.
struct InquiryTexts {
  std::string vendor;    // 8 characters
  std::string product;   // 16
  std::string revision;  // 4
};

class StandardCommands {
 public:
  explicit StandardCommands(InquiryTexts texts) : texts_(std::move(texts)) {}

  // Whether the command is one of this set.
  static bool Knows(std::span<const std::uint8_t> cdb);

  // The answer, or nothing for a command this set does not know.
  std::optional<ScsiAnswer> Answer(std::span<const std::uint8_t> cdb, std::uint32_t transfer);

  // The sense of the last refused command, read by REQUEST SENSE: a key
  // and ASC, or the device's own sense bytes (a SCSI / ATA translation's
  // descriptor sense with the ATA registers).
  void Refused(std::uint8_t key, std::uint8_t asc);
  void Refused(std::vector<std::uint8_t> sense);

 private:
  std::vector<std::uint8_t> Inquiry() const;
  std::vector<std::uint8_t> Read(std::span<const std::uint8_t> cdb) const;
  std::vector<std::uint8_t> TakeSense();

  InquiryTexts texts_;
  std::uint8_t senseKey_ = 0;
  std::uint8_t asc_ = 0;
  std::vector<std::uint8_t> sense_;
};

}  // namespace zentrova::vm
