#pragma once
// Inspection of an NVMe drive through the boundary: Identify Controller,
// Identify Namespace and the SMART / Health log, the maker's name of the
// controller's PCI vendor ID and the PCI Express link. The findings go into
// the NVMe state and the drive's row: serial number (3), model (7, when
// the association left it empty), firmware (35), temperature (32), power
// cycles (30), power-on hours (31), host reads and writes in GB (37, 38).

#include <functional>
#include <optional>
#include <span>

#include "core/drive_table.h"
#include "core/transport.h"
#include "nvme/nvme_drive.h"
#include "platform/platform.h"

namespace zentrova::nvme {

// Time-out of one admin command on a drive reached directly.
inline constexpr std::uint32_t kAdminTimeoutMs = 3000;

// Sends one admin command; true when the request succeeded and the
// controller answered success. The direct path sends it with NvmeAdmin; a
// USB bridge wraps it in its vendor command.
using AdminSender =
    std::function<bool(const platform::NvmeAdminCommand& command, std::span<std::uint8_t> data)>;

// The three commands in order. Nothing when Identify Controller gives no
// identity; the namespace and health parts are optional.
std::optional<NvmeDrive> ReadNvmeDrive(const AdminSender& send);

// The sender of the direct path on a drive handle, and through the scan's
// transport (which holds back requests to a device that stopped answering).
AdminSender DirectSender(platform::Storage& storage, platform::Handle handle);
AdminSender DirectSender(core::Transport& transport);

// Completes a drive read through `send` (vendor name, link) and records it
// in the state and the row. False when the drive gave no identity.
bool InspectNvme(NvmeState& state, core::Row& row, std::size_t rowIndex,
                 platform::Platform& platform, platform::Handle handle, const AdminSender& send,
                 std::string bridge);

// The recorded drive of a row, when it still stands for the row's drive.
const NvmeDrive* FindNvmeDrive(const NvmeState& state, const core::Row& row, std::size_t rowIndex);

}  // namespace zentrova::nvme
