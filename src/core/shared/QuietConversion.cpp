#include "QuietConversion.h"

namespace {
thread_local bool quietConversion = false;
}

bool IsQuietConversion() {
    return quietConversion;
}

void SetQuietConversion(bool quiet) {
    quietConversion = quiet;
}
