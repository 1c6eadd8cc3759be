#pragma once
// A simulated USB stick with a medium, a journal in memory, and a switch
// that kills a run at a chosen step (a device request or a journal append).

#include <memory>
#include <stdexcept>
#include <string>

#include "capacity/capacity_probe.h"
#include "capacity/restore_journal.h"
#include "platform/sim/sim_machine.h"

namespace zentrova::capacity::testing {

// Thrown where the process would have died.
struct Killed : std::runtime_error {
  Killed() : std::runtime_error("killed") {}
};

// Counts the steps of a run; throws Killed at step `killAt` (never when 0).
struct KillSwitch {
  std::uint64_t steps = 0;
  std::uint64_t killAt = 0;
  bool Step() {
    ++steps;
    return killAt != 0 && steps == killAt;
  }
};

class MemoryJournal final : public JournalStore {
 public:
  explicit MemoryJournal(KillSwitch* kill = nullptr) : kill_(kill) {}
  std::optional<std::string> Load() override {
    return exists_ ? std::optional(text_) : std::nullopt;
  }
  // A kill during an append leaves half of it on the disk.
  bool Append(std::string_view bytes) override {
    exists_ = true;
    if (kill_ && kill_->Step()) {
      text_.append(bytes.substr(0, bytes.size() / 2));
      throw Killed();
    }
    text_.append(bytes);
    return true;
  }
  bool Remove() override {
    exists_ = false;
    text_.clear();
    return true;
  }
  std::string Where() const override { return "memory"; }
  void Disarm() { kill_ = nullptr; }

 private:
  KillSwitch* kill_;
  bool exists_ = false;
  std::string text_;
};

// A device whose requests count as steps; the killing one never happens.
class KillableDevice final : public platform::BlockDevice {
 public:
  KillableDevice(platform::BlockDevice& inner, KillSwitch& kill) : inner_(inner), kill_(kill) {}
  std::uint64_t SizeBytes() const override { return inner_.SizeBytes(); }
  std::uint32_t BlockBytes() const override { return inner_.BlockBytes(); }
  platform::BlockIoResult Read(std::uint64_t offset, std::span<std::uint8_t> into) override {
    if (kill_.Step()) throw Killed();
    return inner_.Read(offset, into);
  }
  platform::BlockIoResult Write(std::uint64_t offset,
                                std::span<const std::uint8_t> bytes) override {
    if (kill_.Step()) throw Killed();
    return inner_.Write(offset, bytes);
  }

 private:
  platform::BlockDevice& inner_;
  KillSwitch& kill_;
};

// A machine with one USB stick E: on physical drive 1; `medium` is the
// JSON object of its medium.
std::unique_ptr<platform::sim::SimMachine> StickMachine(std::uint64_t claimedBytes,
                                                        const std::string& medium,
                                                        const std::string& fileSystem = "");

inline constexpr const char* kStick = "\\\\.\\PHYSICALDRIVE1";

}  // namespace zentrova::capacity::testing
