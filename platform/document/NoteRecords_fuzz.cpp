// Feeds arbitrary bytes to the readers of the meta-document, document and page records:
// whatever they accept must write back as the bytes they read, and the page index of
// any document must stay within its pages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/document/PageTestSupport.h"
#include "platform/document/QuilloraDocument.h"
#include "platform/document/QuilloraMetaDocument.h"
#include "platform/document/QuilloraPage.h"

namespace {

using namespace quillora;
using namespace quillora::document;

void check(bool condition) {
  if (!condition) std::abort();
}

bool sameAsInput(const Bytes& written, const uint8_t* data, size_t size) {
  return static_cast<size_t>(written.size()) <= size &&
         std::memcmp(written.data(), data, static_cast<size_t>(written.size())) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto length = static_cast<int32_t>(size);

  if (Ptr<QuilloraMetaDocument> meta = QuilloraMetaDocument::fromBytes(data, length)) {
    check(sameAsInput(meta->toBin(), data, size));
  }

  if (Ptr<QuilloraDocument> document = QuilloraDocument::fromBytes(data, length)) {
    const Bytes written = document->toBin();
    check(written.size() == 40 + 8 * document->pageCount() && static_cast<size_t>(written.size()) <= size);
    // The reserved bytes are written as 0 whatever they held.
    std::vector<uint8_t> expected(data, data + written.size());
    std::memset(expected.data() + 8, 0, 8);
    check(std::memcmp(written.data(), expected.data(), expected.size()) == 0);
    const int index = document->getPageIndex();
    check(index >= -1 && index < document->pageCount() && (index >= 0 || document->pageCount() == 0));
    Ptr<QuilloraDocument> copy = document->clone();
    const int set = copy->setPageIndex(document->pageCount() / 2 + 1);
    check(set >= 0 && (set < copy->pageCount() || copy->pageCount() == 0));
  }

  testsupport::FakeObjectPool pool;
  if (Ptr<QuilloraPage> page = QuilloraPage::fromBytes(data, length, &pool)) {
    check(static_cast<int>(pool.asked.size()) == page->count());
    check(sameAsInput(page->toBin(), data, size));
    Ptr<QuilloraPage> bare = QuilloraPage::fromBytes(data, length, nullptr);
    check(bare && bare->count() == 0);
  } else {
    check(pool.asked.empty());
  }
  return 0;
}
