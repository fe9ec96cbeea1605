// Feeds arbitrary bytes to the brief-page reader: what it accepts must write back as a
// record that reads to the same fields and picture. The same bytes, taken as a page
// size and a requested size, also drive the thumbnail renderer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/document/QuilloraBriefPage.h"
#include "platform/document/QuilloraMetaDocument.h"
#include "platform/document/QuilloraPage.h"
#include "platform/document/ZlibPngCodec.h"

namespace {

using namespace quillora;
using namespace quillora::document;

void check(bool condition) {
  if (!condition) std::abort();
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Pictures far beyond any thumbnail are refused, so runs stay quick.
  static ZlibPngCodec codec(int64_t{1} << 22);
  static ScopedPngCodec use(&codec);
  const auto length = static_cast<int32_t>(size);

  if (Ptr<QuilloraBriefPage> brief = QuilloraBriefPage::fromBytes(data, length)) {
    check(std::memcmp(data, "\x00\xD0", 2) == 0);
    const Bytes written = brief->toBin();
    check(written.size() > QuilloraBriefPage::kRecordFixedSize);
    check(std::memcmp(written.data(), data, QuilloraBriefPage::kRecordFixedSize) == 0);
    Ptr<QuilloraBriefPage> again = QuilloraBriefPage::fromBytes(written.data(), written.size());
    check(again != nullptr);
    const bitmap::wBitmap32& a = *brief->thumbnail();
    const bitmap::wBitmap32& b = *again->thumbnail();
    check(a.width() == b.width() && a.height() == b.height());
    for (int y = 0; y < a.height(); ++y) {
      check(std::memcmp(a.row(y), b.row(y), static_cast<size_t>(a.width()) * 4) == 0);
    }
  }

  if (size >= 24) {
    QuilloraPage page(1, getFloatBE(data, 0), getFloatBE(data, 4));
    const QuilloraMetaDocument meta(getFloatBE(data, 8), getFloatBE(data, 12), 0, 0, 0, 0, 0);
    const int requested = getInt32BE(data, 16);
    QuilloraBriefPage brief(page, requested, (data[20] & 1) ? &meta : nullptr);
    check(brief.size() >= QuilloraBriefPage::kMinSize && brief.size() <= QuilloraBriefPage::kMaxSize);
    if (brief.thumbnail()) {
      check(brief.thumbnail()->width() >= 1 && brief.thumbnail()->width() <= brief.size());
      check(brief.thumbHeight() >= 1 && brief.thumbHeight() <= brief.size());
      check(sameBits(brief.width(), page.width()));
    }
  }
  return 0;
}
