// Broken and malicious files: each is refused with a status, or opens and its page
// draws or fails as a white tile; never a crash, a hang or a started program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <map>

#include "reader/engine/EngineContext.h"
#include "reader/engine/EngineTestSupport.h"
#include "reader/testsupport/PdfFixtures.h"

namespace quillora::pdf::testsupport {
namespace {

// Processes whose parent is this one (from every process's stat line in /proc).
size_t childProcesses() {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // Entries of /proc that are not processes have no such line, and a process can end between the
    // listing and the read; both are passed over.
    if (!std::getline(stat, line)) continue;
    // The program's name stands in brackets and may itself hold spaces or brackets, so the fields
    // are counted from the last closing one: first the state letter, then the parent's number.
    size_t close = line.rfind(')');
    int parent = 0;
    if (close != std::string::npos && std::sscanf(line.c_str() + close + 1, " %*c %d", &parent) == 1 &&
        parent == getpid())
      ++count;
  }
  return count;
}

bool allWhite(const Render& render) {
  // The fourth byte of each pixel is left out, since the engine clears it even in a white tile.
  for (size_t i = 0; i < render.bits.size(); i += 4)
    if (render.bits[i] != 0xFF || render.bits[i + 1] != 0xFF || render.bits[i + 2] != 0xFF) return false;
  return true;
}

TEST(PdfEngineHostile, EveryFixtureIsRefusedOrDrawnWithinItsLimits) {
  for (const HostileFixture& fixture : hostileSet()) {
    SCOPED_TRACE(fixture.name);
    auto start = std::chrono::steady_clock::now();
    std::string path = writeFixture("hostile.pdf", fixture.bytes);
    uint64_t peak = 0;
    PdfDocument* doc = nullptr;
    int32_t status = engine().open(path.c_str(), &doc);
    // Only opened or refused is compared here; RefusalsSayWhy checks the exact status for some of
    // the fixtures.
    ASSERT_EQ(status == kPdfOk, fixture.opens) << "status " << status;
    if (doc) {
      int32_t count = 0;
      engine().pageCount(doc, &count);
      for (int32_t page = 0; page < count && page < 3; ++page) {
        PdfPageInfo info{};
        ASSERT_EQ(engine().pageInfo(doc, page, &info), kPdfOk);
        EXPECT_GE(info.width, 1);
        EXPECT_GE(info.height, 1);
        // The zoom brings the longer side to 800 pixels: a page of 400 x 200 points gets zoom 2
        // and a render of 800 x 400.
        Render render = renderPage(doc, page, 0, 800 / std::max(info.width, info.height));
        EXPECT_TRUE(render.status == kPdfOk || render.status == kPdfRenderFailed || render.status == kPdfOutOfMemory)
            << render.status;
        if (render.status != kPdfOk) {
          EXPECT_TRUE(allWhite(render));
        }
        // Read after each render with the document still open, so it shows what the engine holds
        // between calls.
        peak = std::max(peak, pdfEngineMemoryInUse());
      }
      engine().close(doc);
    }
    // A child that has already ended keeps its /proc entry until its parent collects it, so even a
    // short-lived program is counted unless it was waited for.
    EXPECT_EQ(childProcesses(), 0u) << "a program was started";
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-32s status %2d  %.3f s\n", fixture.name.c_str(), status, seconds);
    EXPECT_LE(peak, engine::memoryCap());
  }
}

TEST(PdfEngineHostile, TreeWalkCountsTheRealPages) {
  struct Case {
    const char* name;
    int32_t pages;
  } cases[] = {{"lying page count", 1}, {"page tree cycle below a page", 1}, {"startxref lost", 2}};
  std::vector<HostileFixture> set = hostileSet();
  for (const Case& c : cases) {
    for (const HostileFixture& fixture : set) {
      if (fixture.name != c.name) continue;
      OpenDocument open(writeFixture("hostile.pdf", fixture.bytes));
      ASSERT_EQ(open.status, kPdfOk) << c.name;
      int32_t count = 0;
      engine().pageCount(open.doc, &count);
      EXPECT_EQ(count, c.pages) << c.name;
      // Drawing the last page makes mupdf look up index count - 1 itself, which shows that its own
      // view of the mended tree agrees with the walk's count.
      EXPECT_EQ(renderPage(open.doc, count - 1, 0, 0.5).status, kPdfOk) << c.name;
    }
  }
}

TEST(PdfEngineHostile, RefusalsSayWhy) {
  // A root listed among its own kids is dropped from them as a repeat, which leaves a tree of zero
  // pages rather than an endless walk.
  std::map<std::string, int32_t> expected = {{"not a PDF", kPdfNotPdf},
                                             {"truncated in a stream", kPdfNoPages},
                                             {"page tree holding itself", kPdfNoPages}};
  for (const HostileFixture& fixture : hostileSet()) {
    auto it = expected.find(fixture.name);
    if (it == expected.end()) continue;
    PdfDocument* doc = nullptr;
    EXPECT_EQ(engine().open(writeFixture("hostile.pdf", fixture.bytes).c_str(), &doc), it->second) << fixture.name;
  }
}

// The file opens because the nesting is scanned per render, before any drawing device exists.
// Passing the limit throws, which becomes kPdfRenderFailed, and the tile is filled white again.
TEST(PdfEngineHostile, AQBombIsRefusedAtItsNesting) {
  OpenDocument open(writeFixture("qbomb.pdf", qBomb()));
  ASSERT_EQ(open.status, kPdfOk);
  Render render = renderPage(open.doc, 0, 0, 1.0);
  EXPECT_EQ(render.status, kPdfRenderFailed);
  EXPECT_TRUE(allWhite(render));
}

TEST(PdfEngineHostile, TooManyPagesAreRefused) {
  // One page past the limit is the smallest count that must be refused.
  OpenDocument open(writeFixture("many.pdf", many(kPdfMaxPages + 1)));
  EXPECT_EQ(open.status, kPdfTooManyPages);
}

}  // namespace
}  // namespace quillora::pdf::testsupport
