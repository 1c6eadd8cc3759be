#pragma once
// The addresses and query texts of the service requests, built from a
// drive's row. Values go in exactly as the table holds them: nothing is
// escaped (the address is made safe for the wire only when it is sent).

#include <cstdint>
#include <string>
#include <string_view>

#include "core/drive_table.h"

namespace zentrova::net {

// site address + "?VID=..++PID=..++DriverVersion=..++SN=..++Vendor=..
// ++ProductModel=..++MaxPower=..++CEC=..++Ver=..", then every "www" of the
// whole text replaced by "zentrova" and then every "++" by "&" (a value
// that holds either is changed too).
std::string IdentityQueryAddress(const core::Row& row, std::string_view siteAddress);

// "V=..&P=..&DV=..&SN=..&PM=..&MP=..&VR=..", the query of the browser
// report page.
std::string ShortIdentityQuery(const core::Row& row);

// "?VID=SSSS&PID=DDDD&FW=..&SN=..&ProductModel=..&Ver=..".
std::string SsdQueryTemplate(const core::Row& row);

// identity query address + "&FC=..&CEM=..&CNS=..&CES=..&Align=..&capacity=..";
// the align flag is "1" when the row has a partition offset.
std::string FlashQueryAddress(std::string_view identityQueryAddress, const core::Row& row);

// The flash query of the vendor fallbacks: + "&ZDFX=1".
std::string WithZdfxMark(std::string_view flashQueryAddress);

// site address + "?CKV=1&Ver=..".
std::string VersionCheckAddress(std::string_view siteAddress);

// site address + SSD query template.
std::string SsdQueryAddress(std::string_view siteAddress, std::string_view ssdQueryTemplate);

// SSD query address + "&SCEC=..&SCEM=..".
std::string SsdReportAddress(std::string_view ssdQueryAddress, const core::Row& row);

// What a capacity verification found of a disk.
struct CapacityFacts {
  std::string verdict;  // genuine, wrap-around, limbo, chain or damaged
  std::uint64_t usableBytes = 0;
  std::uint64_t claimedBytes = 0;
};

// site address + "?CVR=1&VID=..&PID=..&DriverVersion=..&SN=..&Vendor=..
// &ProductModel=..&CEC=..&CEM=..&Verdict=..&Usable=..&Claimed=..&Ver=..".
// The leading CVR key keeps a service that does not know the report from
// taking it for an identity query: it refuses it instead.
std::string CapacityReportAddress(const core::Row& row, std::string_view siteAddress,
                                  const CapacityFacts& facts);

}  // namespace zentrova::net
