#pragma once
// The simulated machine's state behind its interface, shared by the files
// that answer each part of the platform (handles, storage, NVMe, the device
// tree, USB, system information). Only those files include this.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/request_codec.h"
#include "platform/sim/machine_model.h"
#include "platform/sim/responder.h"
#include "platform/sim/served_devices.h"
#include "platform/sim/sim_machine.h"

namespace zentrova::platform::sim {

inline constexpr Handle kFirstHandle = 0x100;

// What a handle of the simulated machine was opened on.
struct OpenHandle {
  enum class Kind { kDriveQuery, kDriveVolume, kDriveEject, kPhysical, kInterface, kHcd, kHub };
  Kind kind = Kind::kDriveQuery;
  char letter = 0;
  std::uint32_t number = 0;  // physical drive number
  DeviceNumber interfaceNumber;
  std::shared_ptr<const UsbTree> usb;  // keeps the tree of a USB handle alive
  const HostController* hostController = nullptr;
  const Hub* hub = nullptr;
};

inline bool IsDriveHandle(OpenHandle::Kind kind) {
  return kind == OpenHandle::Kind::kDriveQuery || kind == OpenHandle::Kind::kDriveVolume ||
         kind == OpenHandle::Kind::kDriveEject;
}

// The drive letter of "E:\", "E:" or "E"; 0 for anything else.
char LetterOf(std::string_view root);

struct SimMachine::Impl {
  std::string name;
  ResponderRegistry responders;
  Sections machine;
  // The USB tree as handles see it: a `set` gives a new one, handles
  // opened before keep the old one.
  std::shared_ptr<const UsbTree> usb;
  std::map<std::string, ServedDevice> devices;
  std::vector<Event> events;
  std::vector<CommandRecord> commands;
  std::vector<std::string> ejectRequests;
  std::vector<NvmeCommandRecord> nvmeCommands;
  std::map<Handle, OpenHandle> handles;
  Handle nextHandle = kFirstHandle;
  // The disks opened for block reads and writes, by physical drive number:
  // created at the first open, kept for the machine's life.
  std::map<std::uint32_t, std::shared_ptr<SimulatedMedium>> media;
  std::unique_ptr<BlockDevices> disks;
  std::mutex mutex;

  const OpenHandle* Find(Handle h) const {
    const auto it = handles.find(h);
    return it == handles.end() ? nullptr : &it->second;
  }
  const Drive* DriveByLetter(char letter) const {
    for (const Drive& d : machine.drives) {
      if (d.letter == letter) return &d;
    }
    return nullptr;
  }
  // The drive behind any of its handles.
  const Drive* DriveOf(Handle h) const {
    const OpenHandle* open = Find(h);
    return open && IsDriveHandle(open->kind) ? DriveByLetter(open->letter) : nullptr;
  }
  const Drive* DriveOfRoot(const std::string& root) const { return DriveByLetter(LetterOf(root)); }
  const Hub* HubOf(Handle h) const {
    const OpenHandle* open = Find(h);
    return open && open->kind == OpenHandle::Kind::kHub ? open->hub : nullptr;
  }
  const Port* PortOf(Handle h, std::uint32_t port) const {
    const Hub* hub = HubOf(h);
    if (!hub || port == 0 || port > hub->ports.size()) return nullptr;
    return &hub->ports[port - 1];
  }
  Interface* InterfaceById(const std::string& id) {
    for (Interface& itf : machine.interfaces) {
      if (itf.instanceId && EqualsIgnoringAsciiCase(*itf.instanceId, id)) return &itf;
    }
    return nullptr;
  }
  Handle Add(OpenHandle open) {
    const Handle h = nextHandle++;
    handles.emplace(h, std::move(open));
    return h;
  }
  Handle OpenLocked(const std::string& path, Access access);
  // Device of a pass-through request, or nullptr when the request fails
  // without reaching one. Sets the record's drive letter.
  ServedDevice* RequestDevice(Handle h, CommandRecord& record);
  // Records a request (nothing of it when its block was short), lets the
  // device answer it when it can be sent, then waits the device's delay.
  PassThroughResult Pass(Handle h, CommandRecord::Kind kind,
                         const std::optional<RequestSummary>& sent, bool sendable,
                         std::span<std::uint8_t> block, std::span<std::uint8_t> buffer);
};

}  // namespace zentrova::platform::sim
