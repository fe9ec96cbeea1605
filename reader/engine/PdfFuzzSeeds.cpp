// Writes the fuzzer's seed corpus from the test fixtures (no PDF from elsewhere): the
// sound fixtures and the hostile files that stay quick to draw.
#include <string>

#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"

using namespace quillora::pdf::testsupport;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string folder = argv[1];
  std::vector<PlainPage> pages(3);
  pages[1].rotate = 90;
  pages[2].hasCrop = true;
  pages[2].crop = {50, 60, 400, 500};
  writeFileBytes(folder + "/plain.pdf", plain(pages));
  writeFileBytes(folder + "/busy.pdf", busy());
  writeFileBytes(folder + "/inherited.pdf", inherited());
  writeFileBytes(folder + "/many.pdf", many(5));
  int index = 0;
  for (const HostileFixture& fixture : hostileSet()) {
    if (fixture.bytes.size() > 200000) continue;  // the bombs: slow per run, and nothing to mutate
    writeFileBytes(folder + "/hostile-" + std::to_string(index++) + ".pdf", fixture.bytes);
  }
  return 0;
}
