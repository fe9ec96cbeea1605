/*
 * Keeps one atomic error code for all threads; the latest store wins.
 */
#include "devicelib/handle/Qm8HidErrors.h"

#include <atomic>

namespace qm8_hid_library {

namespace {
std::atomic<int32_t> lastError{0};
}

void Qm8SetLastError(int32_t error) { lastError.store(error); }
int32_t Qm8LastError() { return lastError.load(); }

}  // namespace qm8_hid_library
