#pragma once
// The NVMe admin commands a program can send on Windows, as the
// protocol-specific storage query (protocol_query in native_layouts.h).
// Windows' NVMe driver builds the command itself from a few fields:
//   Identify Controller   adapter query, Identify, CNS 1
//   Identify Namespace    device query, Identify, CNS 0 (the disk's own
//                         namespace), or adapter query with the namespace
//                         in the sub value
//   Get Log Page          of every namespace (the controller's log
//                         page): device query, as Microsoft's guide to
//                         NVMe drives asks it (the adapter query when
//                         the driver refuses it), the log page's
//                         identifier, its length, offset 0
// Anything else (other opcodes, other namespaces, log page offsets or
// fields) has no such query, and a real Windows refuses it.
//
// Both directions live here: the backend turns a command into a query and
// reads the answer; the emulated Windows turns the query back into the
// command its driver would send, and writes the answer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/nvme_admin.h"

namespace zentrova::platform::windows {

// The fields of a query that name the command.
struct NvmeQuery {
  std::uint32_t propertyId = 0;    // protocol_query::kAdapterProperty or kDeviceProperty
  std::uint32_t dataType = 0;      // protocol_query::kNvmeDataType*
  std::uint32_t requestValue = 0;  // the CNS, or the log page's identifier
  std::uint32_t subValue = 0;      // Identify: a namespace; log page: the offset's low half
  std::uint32_t subValue2 = 0;     // log page: the offset's high half
  std::uint32_t dataLength = 0;    // the data's bytes
  bool operator==(const NvmeQuery&) const = default;
};

// The query for `command` with `dataBytes` bytes of data in; nothing when
// Windows has no query for it.
std::optional<NvmeQuery> QueryOfCommand(const NvmeAdminCommand& command, std::size_t dataBytes);

// The query to try once when the driver refused `query`: a log page
// asked through the adapter's property instead of the device's; nothing
// for any other query.
std::optional<NvmeQuery> FallbackQuery(const NvmeQuery& query);

// The buffer DeviceIoControl sends and answers in: the property query, the
// protocol data, and room for the data.
std::vector<std::uint8_t> QueryBuffer(const NvmeQuery& query);

// What the driver answered in `buffer`: the completion's DW0 and the data
// (the query's length of it); nothing when the answer is malformed.
struct NvmeAnswer {
  std::uint32_t dw0 = 0;
  std::span<const std::uint8_t> data;
};
std::optional<NvmeAnswer> ReadAnswer(std::span<const std::uint8_t> buffer, const NvmeQuery& query);

// The emulated driver's side. The fields of an NVMe protocol-specific
// query; nothing for any other property query.
std::optional<NvmeQuery> ReadQuery(std::span<const std::uint8_t> in);
// The admin command the driver sends for a query; nothing when it takes
// no such query.
std::optional<NvmeAdminCommand> CommandOfQuery(const NvmeQuery& query);
// The answer's descriptor in `out` (which holds the query's size), the
// data already at its place (DataOfAnswer); the bytes returned.
std::size_t WriteAnswer(std::span<std::uint8_t> out, const NvmeQuery& query, std::uint32_t dw0);
// Where the data of the answer goes in `out`.
std::span<std::uint8_t> DataOfAnswer(std::span<std::uint8_t> out, const NvmeQuery& query);

}  // namespace zentrova::platform::windows
