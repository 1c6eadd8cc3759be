#pragma once
// The system's 8-bit texts are GBK (code page 936): decoding them to UTF-8
// for pages and for display.

#include <string>
#include <string_view>

namespace zentrova::service {

// The text in UTF-8. Each byte that does not start a GBK character (0x80
// and 0xFF included, an unfinished pair at the end too) becomes U+FFFD, and
// decoding goes on with the next byte. Where the system has no GBK
// converter, every byte beyond ASCII becomes U+FFFD.
std::string GbkToUtf8(std::string_view bytes);

}  // namespace zentrova::service
