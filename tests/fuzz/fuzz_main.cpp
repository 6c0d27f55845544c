// One libFuzzer target; SKY_FUZZ_ENTRY names the harness it runs.
#include "fuzz/fuzz_support.h"

#include "core/base/log/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return SKY_FUZZ_ENTRY(data, size); }
