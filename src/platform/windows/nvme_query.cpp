/*
 * Maps NVMe admin commands onto Windows' protocol-specific storage property query and back. On the
 * backend path, QueryOfCommand picks the property and request fields, and QueryBuffer lays them
 * out with room for data. ReadAnswer then checks the driver's reply and points into it, and
 * FallbackQuery offers one retry through the adapter property. On the emulated path, ReadQuery
 * parses the request and CommandOfQuery rebuilds the admin command; the data goes through
 * DataOfAnswer, and WriteAnswer fills the descriptor. Every buffer keeps its data at kDataAt.
 */
#include "platform/windows/nvme_query.h"

#include <algorithm>
#include <limits>

#include "platform/byte_order.h"
#include "platform/windows/native_layouts.h"

namespace zentrova::platform::windows {

namespace {

namespace pq = protocol_query;
namespace pd = protocol_data;

// Where the data starts: right after the protocol data.
constexpr std::size_t kDataAt = pq::kSpecificData + pd::kSize;

// CDW10 of Get Log Page: the log identifier (bits 7:0), fields that have
// no place in the query (log specific field, retain asynchronous event:
// bits 15:8) and the number of dwords, zero based (bits 31:16).
constexpr std::uint32_t kLogIdMask = 0xFF;
constexpr std::uint32_t kLogFieldsMask = 0xFF00;
constexpr unsigned kLogDwordsShift = 16;
// A zero-based count of 0xFFFF is 65536 dwords, so a log page query asks at most 262144 bytes.
constexpr std::uint32_t kLogDwordsMax = 0xFFFF;

// Identify's CDW10 is the CNS alone (bits 7:0); a controller ID (bits
// 31:16) has no place in the query.
constexpr std::uint32_t kCnsMask = 0xFF;

// cdw[0] holds CDW10. Every later dword must be zero, so a log page offset or any other parameter
// leaves the command without a query.
bool OnlyCdw10(const NvmeAdminCommand& command) {
  return std::all_of(command.cdw.begin() + 1, command.cdw.end(),
                     [](std::uint32_t dword) { return dword == 0; });
}

// Three shapes get a query. Identify Controller with no namespace at all is one. Identify
// Namespace through the handle's own namespace is another (device property, sub value 1). The
// third is Identify Namespace of one explicit NSID other than the broadcast one (adapter property,
// sub value = nsid). A CNS with bits above 7:0, such as 0x100, is refused.
std::optional<NvmeQuery> IdentifyQuery(const NvmeAdminCommand& command, std::uint32_t length) {
  const std::uint32_t cns = command.cdw[0];
  if ((cns & ~kCnsMask) != 0) return std::nullopt;
  NvmeQuery query{.dataType = pq::kNvmeDataTypeIdentify, .requestValue = cns, .dataLength = length};
  if (cns == kCnsController && !command.handleNamespace && command.nsid == 0) {
    query.propertyId = pq::kAdapterProperty;
    return query;
  }
  if (cns == kCnsNamespace && command.handleNamespace) {
    // The driver addresses the disk's own namespace; the sub value names
    // the first one, the namespace of nearly every drive.
    query.propertyId = pq::kDeviceProperty;
    query.subValue = 1;
    return query;
  }
  if (cns == kCnsNamespace && command.nsid != 0 && command.nsid != kNsidAll) {
    query.propertyId = pq::kAdapterProperty;
    query.subValue = command.nsid;
    return query;
  }
  return std::nullopt;
}

// For example, CDW10 0x007F0002 asks for log 2 with 0x7F + 1 = 128 dwords, so only a 512-byte
// buffer matches and 508 or 516 are refused. Only the all-namespaces NSID without a namespace
// handle gets a query.
std::optional<NvmeQuery> LogPageQuery(const NvmeAdminCommand& command, std::uint32_t length) {
  const std::uint32_t cdw10 = command.cdw[0];
  if ((cdw10 & kLogFieldsMask) != 0) return std::nullopt;
  const std::uint32_t dwords = (cdw10 >> kLogDwordsShift) + 1;
  if (length % 4 != 0 || dwords != length / 4) return std::nullopt;
  NvmeQuery query{.dataType = pq::kNvmeDataTypeLogPage,
                  .requestValue = cdw10 & kLogIdMask,
                  .dataLength = length};
  // The device's property asks the controller's log page; a namespace's
  // own log page has no query.
  if (command.handleNamespace || command.nsid != kNsidAll) return std::nullopt;
  query.propertyId = pq::kDeviceProperty;
  return query;
}

// The protocol-specific data block as the query and its answer both carry
// it: what is asked, and where the data stands (right after the block).
void WriteProtocolData(std::span<std::uint8_t> data, const NvmeQuery& query) {
  // The data offset pd::kSize counts from the protocol data's start, which places the data at
  // kDataAt.
  WriteLe32(data, pd::kProtocolType, pq::kProtocolTypeNvme);
  WriteLe32(data, pd::kDataType, query.dataType);
  WriteLe32(data, pd::kRequestValue, query.requestValue);
  WriteLe32(data, pd::kRequestSubValue, query.subValue);
  WriteLe32(data, pd::kDataOffset, pd::kSize);
  WriteLe32(data, pd::kDataLength, query.dataLength);
  WriteLe32(data, pd::kRequestSubValue2, query.subValue2);
}

}  // namespace

// Zero bytes are refused. The upper bound keeps kDataAt plus the length within 32 bits, so the
// cast below and every size derived from it stay exact.
std::optional<NvmeQuery> QueryOfCommand(const NvmeAdminCommand& command, std::size_t dataBytes) {
  if (dataBytes == 0 || dataBytes > std::numeric_limits<std::uint32_t>::max() - kDataAt ||
      !OnlyCdw10(command)) {
    return std::nullopt;
  }
  const auto length = static_cast<std::uint32_t>(dataBytes);
  switch (command.opcode) {
    case kNvmeOpIdentify:
      return IdentifyQuery(command, length);
    case kNvmeOpGetLogPage:
      return LogPageQuery(command, length);
    default:
      return std::nullopt;
  }
}

// The result carries the adapter property, so passing it back in yields nothing: a caller
// following fallbacks gets at most one retry.
std::optional<NvmeQuery> FallbackQuery(const NvmeQuery& query) {
  if (query.dataType != pq::kNvmeDataTypeLogPage || query.propertyId != pq::kDeviceProperty) {
    return std::nullopt;
  }
  NvmeQuery adapter = query;
  adapter.propertyId = pq::kAdapterProperty;
  return adapter;
}

// The buffer is zero-filled, so every field not written here reads as zero, and it has room for
// the driver to answer in place.
std::vector<std::uint8_t> QueryBuffer(const NvmeQuery& query) {
  std::vector<std::uint8_t> buffer(kDataAt + query.dataLength, 0);
  const std::span<std::uint8_t> data = std::span(buffer).subspan(pq::kSpecificData);
  WriteLe32(buffer, property_query::kPropertyId, query.propertyId);
  WriteLe32(buffer, property_query::kQueryType, property_query::kPropertyStandardQuery);
  WriteProtocolData(data, query);
  return buffer;
}

// The version and size fields must both equal the descriptor size. The offset, relative to the
// protocol data, must clear that block, stay inside the buffer and leave dataLength bytes. The
// reported length may exceed the query's but not fall short. The returned span points into
// `buffer`.
std::optional<NvmeAnswer> ReadAnswer(std::span<const std::uint8_t> buffer, const NvmeQuery& query) {
  if (buffer.size() < kDataAt || ReadLe32(buffer, pq::kVersion) != pq::kDescriptorSize ||
      ReadLe32(buffer, pq::kDescriptorSizeField) != pq::kDescriptorSize) {
    return std::nullopt;
  }
  const std::span<const std::uint8_t> data = buffer.subspan(pq::kSpecificData);
  const std::size_t offset = ReadLe32(data, pd::kDataOffset);
  if (offset < pd::kSize || offset > data.size() || data.size() - offset < query.dataLength ||
      ReadLe32(data, pd::kDataLength) < query.dataLength) {
    return std::nullopt;
  }
  return NvmeAnswer{ReadLe32(data, pd::kFixedReturnData), data.subspan(offset, query.dataLength)};
}

// Checks only the frame: room for the header, one of the two properties, and a standard NVMe query
// with data right after the block. Data type and values pass through for CommandOfQuery to judge.
std::optional<NvmeQuery> ReadQuery(std::span<const std::uint8_t> in) {
  if (in.size() < kDataAt) return std::nullopt;
  const std::uint32_t property = ReadLe32(in, property_query::kPropertyId);
  if (property != pq::kAdapterProperty && property != pq::kDeviceProperty) return std::nullopt;
  const std::span<const std::uint8_t> data = in.subspan(pq::kSpecificData);
  if (ReadLe32(in, property_query::kQueryType) != property_query::kPropertyStandardQuery ||
      ReadLe32(data, pd::kProtocolType) != pq::kProtocolTypeNvme ||
      ReadLe32(data, pd::kDataOffset) != pd::kSize) {
    return std::nullopt;
  }
  return NvmeQuery{.propertyId = property,
                   .dataType = ReadLe32(data, pd::kDataType),
                   .requestValue = ReadLe32(data, pd::kRequestValue),
                   .subValue = ReadLe32(data, pd::kRequestSubValue),
                   .subValue2 = ReadLe32(data, pd::kRequestSubValue2),
                   .dataLength = ReadLe32(data, pd::kDataLength)};
}

// Identify Controller is returned whatever the property. A namespace Identify through the device
// property targets the handle's namespace; through the adapter, the sub value becomes the NSID. A
// log page needs zero offset halves, an 8-bit ID and whole dwords: 512 bytes gives 128, and 127 is
// within 0xFFFF.
std::optional<NvmeAdminCommand> CommandOfQuery(const NvmeQuery& query) {
  const bool device = query.propertyId == pq::kDeviceProperty;
  NvmeAdminCommand command;
  if (query.dataLength == 0) return std::nullopt;
  if (query.dataType == pq::kNvmeDataTypeIdentify) {
    command.opcode = kNvmeOpIdentify;
    command.cdw[0] = query.requestValue;
    if (query.requestValue == kCnsController) return command;
    if (query.requestValue != kCnsNamespace) return std::nullopt;
    command.handleNamespace = device;
    command.nsid = device ? 0 : query.subValue;
    return command;
  }
  if (query.dataType == pq::kNvmeDataTypeLogPage) {
    const std::uint32_t dwords = query.dataLength / 4;
    if (query.subValue != 0 || query.subValue2 != 0 || query.requestValue > kLogIdMask ||
        query.dataLength % 4 != 0 || dwords - 1 > kLogDwordsMax) {
      return std::nullopt;
    }
    // Through either property the driver asks the controller's log page.
    command.opcode = kNvmeOpGetLogPage;
    command.cdw[0] = LogPageCdw10(query.requestValue, query.dataLength);
    command.nsid = kNsidAll;
    return command;
  }
  return std::nullopt;
}

std::span<std::uint8_t> DataOfAnswer(std::span<std::uint8_t> out, const NvmeQuery& query) {
  return out.subspan(kDataAt, query.dataLength);
}

// Writes the version and size pair that ReadAnswer demands, plus DW0, and leaves the data region
// alone. It returns header plus data, for example kDataAt + 512 for a 512-byte page.
std::size_t WriteAnswer(std::span<std::uint8_t> out, const NvmeQuery& query, std::uint32_t dw0) {
  WriteLe32(out, pq::kVersion, pq::kDescriptorSize);
  WriteLe32(out, pq::kDescriptorSizeField, pq::kDescriptorSize);
  const std::span<std::uint8_t> data = out.subspan(pq::kSpecificData);
  WriteProtocolData(data, query);
  WriteLe32(data, pd::kFixedReturnData, dw0);
  return kDataAt + query.dataLength;
}

}  // namespace zentrova::platform::windows
