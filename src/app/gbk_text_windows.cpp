#include "app/gbk_text.h"
#include "service/gbk_decode.h"

namespace zentrova::app {

// Windows has GBK as code page 936: the service's decoder reads it with
// the same replacement rules as iconv on Linux.
std::string GbkToUtf8(std::string_view text) { return service::GbkToUtf8(text); }

}  // namespace zentrova::app
