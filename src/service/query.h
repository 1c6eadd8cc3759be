#pragma once
// The requests of the program to the service, read back from the request
// target exactly as the client sends them.
//
// The client inserts values as they stand in its drive table: nothing is
// escaped, a vendor text keeps its blanks, a "++" inside a value has become
// "&", and GBK bytes pass as they are. Only the bytes that cannot stand in
// a request line arrive percent-encoded. So a query is read by its fixed
// key order, not by splitting at every "&": each value runs up to the first
// "&" + next key + "=" that follows it.

#include <optional>
#include <string>
#include <string_view>

namespace zentrova::service {

enum class QueryKind {
  kVersionCheck,    // ?CKV=1&Ver=..
  kIdentity,        // ?VID=..&PID=..&DriverVersion=..&SN=..&Vendor=..&ProductModel=..
                    //  &MaxPower=..&CEC=..&Ver=..
  kFlash,           // identity + &FC=..&CEM=..&CNS=..&CES=..&Align=..&capacity=..[&ZDFX=1]
  kSsdQuery,        // ?VID=SSSS&PID=DDDD&FW=..&SN=..&ProductModel=..&Ver=..
  kSsdReport,       // SSD query + &SCEC=..&SCEM=..
  kCapacityReport,  // ?CVR=1&VID=..&PID=..&DriverVersion=..&SN=..&Vendor=..&ProductModel=..
                    //  &CEC=..&CEM=..&Verdict=..&Usable=..&Claimed=..&Ver=..
};

std::string_view KindName(QueryKind kind);

// Every value of a request; a key the kind does not carry stays empty.
struct ServiceQuery {
  QueryKind kind = QueryKind::kVersionCheck;
  std::string vid, pid, revision, serial, vendor, productModel, maxPower;
  std::string controllerVendor, controllerModel;  // CEC/CEM, or SCEC/SCEM
  std::string flashId, flashCount1, flashCount2, align, capacity;
  std::string ssdFirmware;
  std::string capacityVerdict, usableBytes, claimedBytes;  // byte counts in decimal digits
  std::string programVersion;
  bool zdfx = false;
};

// The query of the browser report page: V, P, DV, SN, PM, MP, VR.
struct ReportPageQuery {
  std::string vid, pid, revision, serial, productModel, maxPower, programVersion;
};

template <typename T>
struct Parsed {
  std::optional<T> value;
  std::string error;  // why the text was refused, for a 400 answer
};

// Percent-decoding of a request target: "%XX" with two hex digits becomes
// the byte (the client sends a "%" of a value as "%25"); a "%" that is not
// followed by two hex digits stays as it is, as older clients sent it. "+"
// is not a blank here.
std::string DecodeTarget(std::string_view text);

// The query part of a service request (after "?", still encoded).
Parsed<ServiceQuery> ParseServiceQuery(std::string_view encodedQuery);

// The query part of the report page (after "?", still encoded).
Parsed<ReportPageQuery> ParseReportPageQuery(std::string_view encodedQuery);

// Where a value stands in a decoded query: [begin, end).
struct ValuePlace {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Where the serial number stands in a decoded query of any request or of
// the report page that carries one, read as the parsers read it; nothing
// when the query is none of these.
std::optional<ValuePlace> SerialPlace(std::string_view decodedQuery);

}  // namespace zentrova::service
