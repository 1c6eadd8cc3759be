// The libFuzzer entry point of one target; ZENTROVA_FUZZ_TARGET names it.

#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zentrova::fuzz::ZENTROVA_FUZZ_TARGET(data, size);
}
