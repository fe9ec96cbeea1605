// Feeds arbitrary blobs to ToolsInfo::deserialize. An accepted blob keeps its selected
// byte, gives at most one item per tool plus the crop, and writes back to a blob that
// reads back to the same list and the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/view/ToolsInfo.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quillora::Bytes;
  using quillora::view::ToolsInfo;
  if (size > 1 << 16) return 0;
  const Bytes blob(data, static_cast<int32_t>(size));
  ToolsInfo tools;
  if (!tools.deserialize(blob)) {
    check(tools.count() == 0);
    return 0;
  }
  check(tools.count() >= 1 && tools.count() <= data[0] + 1);
  check(tools.selected() == data[1]);

  const Bytes written = tools.serialize();
  ToolsInfo again;
  check(again.deserialize(written));
  check(again.count() == tools.count() || (tools.count() > ToolsInfo::kMaxTools && again.count() == ToolsInfo::kMaxTools));
  for (int i = 0; i < again.count(); ++i) check(again.getItem(i)->kind == tools.getItem(i)->kind);
  const Bytes rewritten = again.serialize();
  check(rewritten.size() == written.size());
  check(std::memcmp(rewritten.data(), written.data(), static_cast<size_t>(written.size())) == 0);
  return 0;
}
