#include "core/safety/safetyrules.h"

#include <cstdint>

using namespace zvq;

// Any bytes as a rules file: either rules read, or the defaults and a reason; rules read
// are written and read back as themselves.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const SafetyRulesRead read = parseSafetyRules(bytes);
    if (!read.problem.isEmpty() && !(read.rules == SafetyRules()))
        __builtin_trap();
    const SafetyRulesRead again = parseSafetyRules(read.rules.toBytes());
    if (!again.problem.isEmpty() || !(again.rules == read.rules))
        __builtin_trap();
    return 0;
}
