/*
 * Reads the adapter list with two calls to GetAdaptersInfo, one for the size and one for the data,
 * and turns each entry's first address and mask from text into host-order numbers.
 */
#include "os/NetworkAdapters.h"

#include <winsock2.h>
#include <iphlpapi.h>
#include <windows.h>

#include <memory>

namespace quillora::os {
namespace {

// A dotted address as GetAdaptersInfo writes it, in host order; false when it is not one.
bool parseDotted(const char* text, uint32_t& value) {
  value = 0;
  for (int part = 0; part < 4; ++part) {
    if (*text < '0' || *text > '9') return false;
    uint32_t byte = 0;
    while (*text >= '0' && *text <= '9') {
      byte = byte * 10 + static_cast<uint32_t>(*text++ - '0');
      // Checked after each digit, so byte never exceeds 2559 and a long run of digits cannot
      // overflow it.
      if (byte > 255) return false;
    }
    if (part < 3 && *text++ != '.') return false;
    value = (value << 8) | byte;
  }
  return *text == 0;
}

}  // namespace

bool readNetworkAdapters(std::vector<NetworkAdapter>& out) {
  out.clear();
  ULONG size = 0;
  const DWORD sizing = GetAdaptersInfo(nullptr, &size);
  if (sizing == ERROR_NO_DATA) return true;
  if (sizing != ERROR_BUFFER_OVERFLOW || size == 0) return false;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
  if (!buffer) return false;
  auto* first = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.get());
  if (GetAdaptersInfo(first, &size) != NO_ERROR) return false;
  // The entries are linked inside buffer, so they are valid only while it lives.
  for (const IP_ADAPTER_INFO* a = first; a; a = a->Next) {
    NetworkAdapter adapter;
    const bool parsed = parseDotted(a->IpAddressList.IpAddress.String, adapter.address) &&
                        parseDotted(a->IpAddressList.IpMask.String, adapter.mask);
    // An adapter whose text does not parse is still listed, with hasAddress false.
    adapter.hasAddress = parsed && a->IpAddressList.Context != 0;
    adapter.hasGateway = a->GatewayList.Context != 0;
    out.push_back(adapter);
  }
  return true;
}

}  // namespace quillora::os
