#pragma once
// Turns a flash ID text (eight upper-case hex digits, maker code first)
// into the flash description of the USB report: the flash vendor, the cell
// type and the flash ID line.

#include <string>
#include <string_view>

namespace zentrova::flash {

// "Toshiba       Type:MLC  \r\nFlash ID        : 98DE9532      " for 98DE9532.
// Without a known cell type the result is the vendor padded to 14
// characters alone. Comparisons are exact, case-sensitive byte comparisons;
// any text is accepted.
std::string DecodeFlashId(std::string_view id);

}  // namespace zentrova::flash
