// Loads the user's tool list from the two profile texts "ToolsSel" and "ToolsInfo" of
// arbitrary units (the input's bytes each one unit; a zero byte ends the first text), as
// the board reads them at every start. Either text empty or not hex, or a header of
// another length than its tool count gives, gives the default list; otherwise the
// header's bytes followed by the records' bytes. A list loaded, saved
// as the board saves it and loaded again comes back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "classlib/CProfile.h"
#include "classlib/MemoryProfileStore.h"
#include "os/FuzzSupport.h"
#include "platform/view/ToolsInfo.h"
#include "platform/view/ToolsInfoProfile.h"

namespace {

bool sameBlob(const quillora::Bytes& a, const quillora::Bytes& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), static_cast<size_t>(a.size())) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillora;
  if (size > 1 << 14) return 0;
  os::Utf16String texts[2];
  int at = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && at == 0) {
      at = 1;
      continue;
    }
    texts[at].push_back(data[i]);
  }
  MemoryProfileStore store;
  CProfile profile(&store);
  profile.WriteProfileString(CString(L"Quillora"), CString(L"ToolsSel"), CString(texts[0]));
  profile.WriteProfileString(CString(L"Quillora"), CString(L"ToolsInfo"), CString(texts[1]));

  const Bytes loaded = view::loadProfileToolsInfo(profile);
  check(loaded.size() > 0);
  CByteArray header, records;
  const bool hex = CProfile::hexToBytes(CString(texts[0]), header) &&
                   CProfile::hexToBytes(CString(texts[1]), records) && !header.IsEmpty() && !records.IsEmpty() &&
                   header.GetSize() == 2 * header[0] + 2;
  if (hex) {
    check(loaded.size() == header.GetSize() + records.GetSize());
    check(std::memcmp(loaded.data(), header.GetData(), static_cast<size_t>(header.GetSize())) == 0);
    check(std::memcmp(loaded.data() + header.GetSize(), records.GetData(), static_cast<size_t>(records.GetSize())) ==
          0);
  } else {
    check(sameBlob(loaded, view::ToolsInfo::defaultBlob()));
  }

  view::saveProfileToolsInfo(profile, loaded);
  check(sameBlob(view::loadProfileToolsInfo(profile), loaded));
  return 0;
}
