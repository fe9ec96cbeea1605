// The reader's PDF engine: a flat C interface, so that the engine lives in its own DLL
// (QuilloraPdf.dll, mupdf inside) and one table of function pointers is all a caller
// binds. Every call returns a status, never throws, and keeps no "selected page": each
// render names its page, turns, zoom and tile, so two threads can share a document.
// Each document has its own lock inside the engine; calls on one document run one at a
// time, calls on different documents in parallel.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Raised whenever a function of the table changes its arguments or meaning.
#define PDF_ENGINE_INTERFACE_VERSION 2

// Paths are UTF-16 on Windows (opened with the wide file API), UTF-8 elsewhere.
#ifdef _WIN32
typedef wchar_t PdfPathChar;
#else
typedef char PdfPathChar;
#endif

typedef struct PdfDocument PdfDocument;

enum PdfStatus {
  kPdfOk = 0,
  kPdfNotFound = 1,          // no such file, or a folder
  kPdfCannotRead = 2,        // exists but cannot be read (locked, no access)
  kPdfNotPdf = 3,            // no PDF header and nothing to repair
  kPdfDamaged = 4,           // a PDF beyond repair
  kPdfPasswordNeeded = 5,    // encrypted with a user password (only the empty one is tried)
  kPdfNoPages = 6,           // opened, but the page tree holds no page
  kPdfTooManyPages = 7,      // more than kPdfMaxPages pages
  kPdfOutOfMemory = 8,       // the engine's memory cap was reached
  kPdfBadArgument = 9,       // null pointer, page out of range, zoom or tile size not sane
  kPdfCancelled = 10,        // the cancel flag was raised during the render
  kPdfRenderFailed = 11,     // the page's content could not be drawn (the tile stays white)
  kPdfSaveFailed = 12,       // the target could not be written
  kPdfSameFile = 13,         // the save's target names its source
  kPdfPictureSkipped = 14,   // the save wrote everything except at least one bad picture
};

enum { kPdfMaxPages = 100000 };

// The displayed box (crop box within the media box) in points, before the page's own
// rotation, and that rotation snapped into 0, 90, 180 or 270 degrees clockwise.
typedef struct PdfPageInfo {
  double width;
  double height;
  int32_t rotation;
} PdfPageInfo;

// One page's picture for pdfSaveAnnotated, stamped over the whole displayed page as the
// user saw it (the page's rotation applied). Either the PNG bytes `png`, or, when
// `colour` is not null, the picture already deflated: `colour` a zlib stream of width x
// height RGB bytes and `alpha` one of width x height alpha bytes (straight colour, rows
// from the top, within the picture limits of PngHeader.h), which the engine checks and
// stores as they are. `result` is written by the save: kPdfOk, or kPdfPictureSkipped
// when the picture is not one the engine accepts.
typedef struct PdfPagePicture {
  int32_t page;
  const uint8_t* png;
  uint32_t length;
  int32_t result;
  const uint8_t* colour;
  uint32_t colourLength;
  const uint8_t* alpha;
  uint32_t alphaLength;
  int32_t width;
  int32_t height;
} PdfPagePicture;

// A render's cancel flag. Set `raised` to non-zero from any thread to end the render it
// was given to; the rest is the engine's working space while that render runs, so one
// PdfCancel serves one render at a time. Zero it before handing it to a render.
typedef struct PdfCancel {
  volatile int32_t raised;
  int32_t engineUse0;
  uint64_t engineUse[3];
} PdfCancel;

typedef struct PdfEngine {
  int32_t version;  // PDF_ENGINE_INTERFACE_VERSION of the engine that filled the table
  // Opens a file with the empty password. On failure *doc is left as it was.
  int32_t (*open)(const PdfPathChar* path, PdfDocument** doc);
  int32_t (*pageCount)(PdfDocument* doc, int32_t* count);
  int32_t (*pageInfo)(PdfDocument* doc, int32_t page, PdfPageInfo* info);
  // Draws the tile (x, y, width, height), in pixels of the whole page turned by the
  // page's rotation plus extraTurns quarter turns clockwise and scaled by zoom (pixels
  // per point), into 32-bit 0x00RRGGBB pixels: `bits` is the tile's top row, `stride`
  // the signed byte distance to the next row down (negative for a bottom-up DIB).
  // The tile is first filled white and stays white when the page cannot be drawn.
  // `cancel` (may be null) is watched while drawing: raising it ends the render with
  // kPdfCancelled.
  int32_t (*renderTile)(PdfDocument* doc, int32_t page, int32_t extraTurns, double zoom,
                        int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* bits,
                        int32_t stride, PdfCancel* cancel);
  // Writes a copy of `source` to `target` with each picture in an optional-content
  // group "Quillora" on its page, and one new content stream on every page. The source
  // is opened on its own; no open document is touched. kPdfPictureSkipped when the file
  // was written but a picture was refused (see its result).
  int32_t (*saveAnnotated)(const PdfPathChar* source, const PdfPathChar* target,
                           PdfPagePicture* pictures, int32_t pictureCount);
  void (*close)(PdfDocument* doc);
} PdfEngine;

// The statically linked engine's table (the DLL exports the same as QuilloraPdfEngine).
const PdfEngine* pdfEngineTable(void);

// Memory the engine holds now, for tests and the figures.
uint64_t pdfEngineMemoryInUse(void);

#ifdef __cplusplus
}
#endif
