#pragma once
// The HID layer's error codes and its one last-error value per process.
#include <cstdint>

namespace qm8_hid_library {

constexpr int32_t kQm80ErrorNoDeviceCode = -1;
constexpr int32_t kQm80ErrorFirmwareDownload = -2;
constexpr int32_t kQm80ErrorTimeout = -3;
constexpr int32_t kQm80ErrorSyncObjOverflow = -4;
constexpr int32_t kQm80ErrorAlreadyOpened = -5;
constexpr int32_t kQm80ErrorDeviceBusy = -6;
constexpr int32_t kQm80ErrorSendFailCode = -8;
constexpr int32_t kQm80ErrorInvalidParameter = -9;
constexpr int32_t kQm80ErrorUnknown = -20;

void Qm8SetLastError(int32_t error);
int32_t Qm8LastError();

}  // namespace qm8_hid_library
