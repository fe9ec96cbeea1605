// The engine's document calls over mupdf: open, page count and boxes, tile renders, close.
#include "reader/engine/PdfEngine.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <vector>

#include "reader/engine/AnnotatedSave.h"
#include "reader/engine/ContentScan.h"
#include "reader/engine/DocumentOpen.h"
#include "reader/engine/EngineContext.h"
#include "reader/engine/PageTree.h"

using namespace quillora::pdf::engine;

struct PdfDocument {
  std::mutex lock;  // one call at a time on the document, whatever the thread
  pdf_document* doc = nullptr;
  int32_t pages = 0;
  // Each page's object, kept, from the walk at open: a size read looks its page up here,
  // not by walking the tree's kids from the first (n * n / 2 steps for n pages).
  std::vector<pdf_obj*> pageObjects;
};

namespace {

// mupdf's cookie lives in the caller's PdfCancel: its abort flag is the caller's flag.
static_assert(offsetof(fz_cookie, abort) == offsetof(PdfCancel, raised), "cookie's abort must be the flag");
static_assert(sizeof(fz_cookie) <= sizeof(PdfCancel), "cookie must fit the cancel block");

// A tile larger than this is refused rather than allocated by a caller by mistake.
constexpr int64_t kMaxTilePixels = int64_t{1} << 26;
constexpr double kMaxZoom = 64.0;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a pixel's fourth byte is its top byte");

// Opaque white as mupdf's BGRA pixmap wants it: every byte 0xFF, one row at a time.
void fillOpaqueWhite(uint8_t* bits, int32_t width, int32_t height, int32_t stride) {
  for (int32_t y = 0; y < height; ++y) std::memset(bits + static_cast<ptrdiff_t>(y) * stride, 0xFF, size_t(width) * 4);
}

// BGRA as drawn into the caller's 0x00RRGGBB: clears the alpha, a word at a time.
void dropAlpha(uint8_t* bits, int32_t width, int32_t height, int32_t stride) {
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = bits + static_cast<ptrdiff_t>(y) * stride;
    for (int32_t x = 0; x < width; ++x) {
      uint32_t pixel;
      std::memcpy(&pixel, row + size_t(x) * 4, 4);
      pixel &= 0x00FFFFFFu;
      std::memcpy(row + size_t(x) * 4, &pixel, 4);
    }
  }
}

int32_t engineOpen(const PdfPathChar* path, PdfDocument** out) {
  if (!path || !out) return kPdfBadArgument;
  fz_context* ctx = threadContext();
  if (!ctx) return kPdfOutOfMemory;
  pdf_document* doc = nullptr;
  int32_t pages = 0;
  std::vector<pdf_obj*> pageObjects;
  int32_t status = openDocument(ctx, path, &doc, &pages, &pageObjects);
  if (status != kPdfOk) return status;
  auto* document = new PdfDocument;
  document->doc = doc;
  document->pages = pages;
  document->pageObjects = std::move(pageObjects);
  *out = document;
  return kPdfOk;
}

int32_t enginePageCount(PdfDocument* document, int32_t* count) {
  if (!document || !count) return kPdfBadArgument;
  *count = document->pages;  // fixed at open
  return kPdfOk;
}

int32_t enginePageInfo(PdfDocument* document, int32_t page, PdfPageInfo* info) {
  if (!document || !info || page < 0 || page >= document->pages) return kPdfBadArgument;
  fz_context* ctx = threadContext();
  if (!ctx) return kPdfOutOfMemory;
  std::lock_guard<std::mutex> hold(document->lock);
  volatile int32_t status = kPdfOk;
  fz_try(ctx) {
    pdf_obj* obj = document->pageObjects[static_cast<size_t>(page)];
    fz_rect box;
    fz_matrix ctm;
    pdf_page_obj_transform(ctx, obj, &box, &ctm);
    info->width = box.x1 - box.x0;
    info->height = box.y1 - box.y0;
    info->rotation = pageRotation(ctx, obj);
  }
  fz_catch(ctx) status = statusOfCaught(ctx, kPdfDamaged);
  return status;
}

int32_t engineRenderTile(PdfDocument* document, int32_t pageIndex, int32_t extraTurns, double zoom, int32_t x,
                         int32_t y, int32_t width, int32_t height, uint8_t* bits, int32_t stride, PdfCancel* cancel) {
  if (!document || !bits || width <= 0 || height <= 0 || int64_t{width} * height > kMaxTilePixels ||
      std::abs(int64_t{stride}) < int64_t{width} * 4 || !std::isfinite(zoom) || zoom <= 0 || zoom > kMaxZoom ||
      pageIndex < 0 || pageIndex >= document->pages)
    return kPdfBadArgument;
  // One fill serves mupdf (opaque white under the page) and every failure (white).
  fillOpaqueWhite(bits, width, height, stride);
  fz_context* ctx = threadContext();
  if (!ctx) {
    dropAlpha(bits, width, height, stride);
    return kPdfOutOfMemory;
  }
  fz_cookie* cookie = reinterpret_cast<fz_cookie*>(cancel);
  if (cookie) {
    // Everything but the caller's flag is the engine's.
    cookie->progress = 0;
    cookie->progress_max = 0;
    cookie->errors = 0;
    cookie->incomplete = 0;
  }
  std::lock_guard<std::mutex> hold(document->lock);
  fz_page* page = nullptr;
  fz_pixmap* pixmap = nullptr;
  fz_device* device = nullptr;
  volatile int32_t status = kPdfOk;
  fz_var(page);
  fz_var(pixmap);
  fz_var(device);
  fz_try(ctx) {
    page = fz_load_page(ctx, &document->doc->super, pageIndex);
    Nesting nesting = scanNesting(ctx, document->doc, pdf_page_from_fz_page(ctx, page)->obj, cookie);
    if (nesting.deepest > kMaxGraphicsNesting) fz_throw(ctx, FZ_ERROR_GENERIC, "graphics states nest too deep");
    if (!nesting.cancelled) {
      // Page space (the page turned by its own rotation, origin top left), turned further
      // and scaled, with the whole page's top left at pixel (0, 0).
      fz_matrix ctm = fz_concat(fz_scale(static_cast<float>(zoom), static_cast<float>(zoom)),
                                fz_rotate(static_cast<float>(90 * (((extraTurns % 4) + 4) % 4))));
      fz_rect placed = fz_transform_rect(fz_bound_page(ctx, page), ctm);
      ctm = fz_concat(ctm, fz_translate(-placed.x0, -placed.y0));
      pixmap = fz_new_pixmap_with_data(ctx, fz_device_bgr(ctx), width, height, nullptr, 1, stride, bits);
      pixmap->x = x;
      pixmap->y = y;
      device = fz_new_draw_device(ctx, fz_identity, pixmap);
      fz_run_page(ctx, page, device, ctm, cookie);
      fz_close_device(ctx, device);
    }
  }
  fz_always(ctx) {
    fz_drop_device(ctx, device);
    fz_drop_pixmap(ctx, pixmap);
    fz_drop_page(ctx, page);
  }
  fz_catch(ctx) status = statusOfCaught(ctx, kPdfRenderFailed);
  if (cancel && __atomic_load_n(&cancel->raised, __ATOMIC_RELAXED)) status = kPdfCancelled;
  if (status != kPdfOk) fillOpaqueWhite(bits, width, height, stride);
  dropAlpha(bits, width, height, stride);
  return status;
}

void engineClose(PdfDocument* document) {
  if (!document) return;
  fz_context* ctx = threadContext();
  {
    std::lock_guard<std::mutex> hold(document->lock);
    if (ctx) dropPageObjects(ctx, document->pageObjects);
    if (ctx) pdf_drop_document(ctx, document->doc);
  }
  delete document;
}

}  // namespace

extern "C" const PdfEngine* pdfEngineTable(void) {
  static const PdfEngine table = {PDF_ENGINE_INTERFACE_VERSION, engineOpen, enginePageCount, enginePageInfo,
                                  engineRenderTile, saveAnnotated, engineClose};
  return &table;
}

extern "C" uint64_t pdfEngineMemoryInUse(void) { return memoryInUse(); }
