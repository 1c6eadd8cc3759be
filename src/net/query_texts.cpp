/*
 * Builds each service address by plain concatenation of a row's fields, with no escaping. The
 * identity address is the base that FlashQueryAddress extends. SsdQueryAddress joins the SSD
 * template to the site address, and SsdReportAddress extends the result.
 */
#include "net/query_texts.h"

#include "core/text.h"
#include "net/net_state.h"

namespace zentrova::net {

namespace {

using core::Field;

// The product model: the friendly name when the row has power readings of
// a solid-state disk (field 30), else the product text; trimmed, each
// blank turned into "_".
std::string ProductModel(const core::Row& row) {
  // A non-empty power-cycles field picks the friendly name and an empty one picks the product
  // string. " My Disk " becomes "My_Disk".
  const Field source = row[core::PowerCycles].empty() ? core::ProductString : core::FriendlyName;
  return core::ReplaceAll(core::Trim(row[source]), " ", "_");
}

std::string MaxPowerValue(const core::Row& row) {
  // An empty field is sent as "0" rather than as an empty value.
  return row[core::MaxPower].empty() ? std::string("0") : row[core::MaxPower];
}

std::string AlignFlag(const core::Row& row) {
  return row[core::PartitionOffset].empty() ? "0" : "1";
}

}  // namespace

std::string IdentityQueryAddress(const core::Row& row, std::string_view siteAddress) {
  std::string text =
      std::string(siteAddress) + "?" + "VID=" + row[core::VidText] + "++PID=" + row[core::PidText] +
      "++DriverVersion=" + row[core::RevisionString] + "++SN=" + row[core::SerialNumber] +
      "++Vendor=" + core::Trim(row[core::VendorString]) + "++ProductModel=" + ProductModel(row) +
      "++MaxPower=" + MaxPowerValue(row) + "++CEC=" + row[core::ControllerVendor] +
      "++Ver=" + std::string(kProgramVersion);
  // Both replacements run over the whole text, the site address included. The "www" host prefix
  // becomes the replacement word, and "VID=1++PID=2" ends as "VID=1&PID=2".
  text = core::ReplaceAll(text, "www", "zentrova");
  return core::ReplaceAll(text, "++", "&");
}

std::string ShortIdentityQuery(const core::Row& row) {
  // Uses "&" directly and gets no replacement pass, so a "www" or "++" inside a value stays as it
  // is.
  return "V=" + row[core::VidText] + "&P=" + row[core::PidText] +
         "&DV=" + row[core::RevisionString] + "&SN=" + row[core::SerialNumber] +
         "&PM=" + ProductModel(row) + "&MP=" + MaxPowerValue(row) +
         "&VR=" + std::string(kProgramVersion);
}

std::string SsdQueryTemplate(const core::Row& row) {
  // "SSSS" and "DDDD" are literal text, sent as they stand in place of the VID and PID values.
  return std::string("?") + "VID=SSSS&PID=DDDD" + "&FW=" + row[core::SsdFirmware] +
         "&SN=" + row[core::SerialNumber] + "&ProductModel=" + row[core::FriendlyName] +
         "&Ver=" + std::string(kProgramVersion);
}

std::string FlashQueryAddress(std::string_view identityQueryAddress, const core::Row& row) {
  // Extends the identity address, which already has its replaced host and "&" separators. The
  // fields added here come after that pass.
  return std::string(identityQueryAddress) + "&FC=" + row[core::FlashId] +
         "&CEM=" + row[core::ControllerModel] + "&CNS=" + row[core::FlashCount1] +
         "&CES=" + row[core::FlashCount2] + "&Align=" + AlignFlag(row) +
         "&capacity=" + row[core::CapacityMb];
}

std::string WithZdfxMark(std::string_view flashQueryAddress) {
  return std::string(flashQueryAddress) + "&ZDFX=1";
}

std::string VersionCheckAddress(std::string_view siteAddress) {
  return std::string(siteAddress) + "?CKV=1&Ver=" + std::string(kProgramVersion);
}

std::string SsdQueryAddress(std::string_view siteAddress, std::string_view ssdQueryTemplate) {
  return std::string(siteAddress) + std::string(ssdQueryTemplate);
}

std::string SsdReportAddress(std::string_view ssdQueryAddress, const core::Row& row) {
  return std::string(ssdQueryAddress) + "&SCEC=" + row[core::ControllerVendor] +
         "&SCEM=" + row[core::ControllerModel];
}

std::string CapacityReportAddress(const core::Row& row, std::string_view siteAddress,
                                  const CapacityFacts& facts) {
  // Byte counts go in as decimal digits, such as 16000000000, and the verdict text goes in
  // unchanged.
  return std::string(siteAddress) + "?CVR=1&VID=" + row[core::VidText] +
         "&PID=" + row[core::PidText] + "&DriverVersion=" + row[core::RevisionString] +
         "&SN=" + row[core::SerialNumber] + "&Vendor=" + core::Trim(row[core::VendorString]) +
         "&ProductModel=" + ProductModel(row) + "&CEC=" + row[core::ControllerVendor] +
         "&CEM=" + row[core::ControllerModel] + "&Verdict=" + facts.verdict +
         "&Usable=" + std::to_string(facts.usableBytes) +
         "&Claimed=" + std::to_string(facts.claimedBytes) + "&Ver=" + std::string(kProgramVersion);
}

}  // namespace zentrova::net
