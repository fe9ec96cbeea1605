#include "platform/view/ToolsInfoProfile.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/view/ToolsInfo.h"

namespace quillora {
namespace view {

namespace {

const CString kSection("Quillora");
const CString kHeaderValue("ToolsSel");
const CString kRecordsValue("ToolsInfo");

CString lowerHex(const uint8_t* data, int32_t size) {
  static const char kDigits[] = "0123456789abcdef";
  CString text;
  CString::PXSTR out = text.GetBufferSetLength(2 * size);
  for (int32_t i = 0; i < size; ++i) {
    out[2 * i] = static_cast<CString::XCHAR>(kDigits[data[i] >> 4]);
    out[2 * i + 1] = static_cast<CString::XCHAR>(kDigits[data[i] & 15]);
  }
  return text;
}

// The value's bytes; empty when it is missing or not a hex text.
CByteArray readHex(CProfile& profile, const CString& key) {
  CByteArray bytes;
  CProfile::hexToBytes(profile.GetProfileString(kSection, key), bytes);
  return bytes;
}

}  // namespace

Bytes loadProfileToolsInfo(CProfile& profile) {
  const CByteArray header = readHex(profile, kHeaderValue);
  const CByteArray records = readHex(profile, kRecordsValue);
  // A header of another length than its tool count gives would take record bytes for
  // header bytes, and every save and load would move them again.
  if (header.IsEmpty() || records.IsEmpty() || header.GetSize() != 2 * header[0] + 2) {
    Bytes blob = ToolsInfo::defaultBlob();
    saveProfileToolsInfo(profile, blob);
    return blob;
  }
  Bytes blob(header.GetSize() + records.GetSize());
  std::copy(header.begin(), header.end(), blob.data());
  std::copy(records.begin(), records.end(), blob.data() + header.GetSize());
  return blob;
}

void saveProfileToolsInfo(CProfile& profile, const Bytes& blob) {
  const int32_t headerLength = blob.empty() ? 2 : 2 * blob.data()[0] + 2;
  if (blob.size() < headerLength) {
    logError(QX_HERE, "QX", "UserInfo_saveToolsInfo - broken toolsInfo !!");
    return;
  }
  const int32_t tools = blob.data()[0];
  if (blob.size() == headerLength) {
    // The header's slots belong to the stored records: a header of another list would
    // be read with records that are not its own.
    const CByteArray stored = readHex(profile, kRecordsValue);
    const int storedTools = ToolsInfo::countRecords(stored.GetData(), stored.GetSize());
    if (storedTools != tools) {
      logError(QX_HERE, "QX", "UserInfo_saveToolsInfo - header of %d tools, %d stored !!", tools, storedTools);
      return;
    }
  }
  profile.WriteProfileString(kSection, kHeaderValue, lowerHex(blob.data(), headerLength));
  if (blob.size() > headerLength) {
    profile.WriteProfileString(kSection, kRecordsValue,
                               lowerHex(blob.data() + headerLength, blob.size() - headerLength));
  }
}

}  // namespace view
}  // namespace quillora
