#include "reader/engine/AnnotatedSave.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "classlib/PngHeader.h"
#include "reader/engine/ContentScan.h"
#include "reader/engine/DocumentOpen.h"
#include "reader/engine/EngineContext.h"
#include "reader/engine/EnginePaths.h"

namespace quillora::pdf::engine {

namespace {

constexpr char kLayerName[] = "Quillora";

// The group named exactly "Quillora" (another letter case is another group), made when
// the file has none, and switched on in the default configuration. Borrowed: the
// catalog's group list holds it.
pdf_obj* layerGroup(fz_context* ctx, pdf_document* doc) {
  pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
  pdf_obj* props = pdf_dict_get(ctx, root, PDF_NAME(OCProperties));
  if (!pdf_is_dict(ctx, props)) props = pdf_dict_put_dict(ctx, root, PDF_NAME(OCProperties), 2);
  pdf_obj* groups = pdf_dict_get(ctx, props, PDF_NAME(OCGs));
  if (!pdf_is_array(ctx, groups)) groups = pdf_dict_put_array(ctx, props, PDF_NAME(OCGs), 1);
  pdf_obj* group = nullptr;
  for (int i = 0; i < pdf_array_len(ctx, groups) && !group; ++i) {
    pdf_obj* candidate = pdf_array_get(ctx, groups, i);
    if (pdf_is_dict(ctx, candidate) &&
        std::strcmp(pdf_to_text_string(ctx, pdf_dict_get(ctx, candidate, PDF_NAME(Name))), kLayerName) == 0)
      group = candidate;
  }
  if (!group) {
    pdf_obj* made = pdf_add_new_dict(ctx, doc, 2);
    pdf_array_push_drop(ctx, groups, made);
    group = pdf_array_get(ctx, groups, pdf_array_len(ctx, groups) - 1);
    pdf_dict_put(ctx, group, PDF_NAME(Type), PDF_NAME(OCG));
    pdf_dict_put_text_string(ctx, group, PDF_NAME(Name), kLayerName);
  }
  pdf_obj* config = pdf_dict_get(ctx, props, PDF_NAME(D));
  if (!pdf_is_dict(ctx, config)) config = pdf_dict_put_dict(ctx, props, PDF_NAME(D), 2);
  pdf_obj* on = pdf_dict_get(ctx, config, PDF_NAME(ON));
  if (!pdf_is_array(ctx, on)) on = pdf_dict_put_array(ctx, config, PDF_NAME(ON), 1);
  if (!pdf_array_contains(ctx, on, group)) pdf_array_push(ctx, on, group);
  pdf_obj* off = pdf_dict_get(ctx, config, PDF_NAME(OFF));
  for (int at = pdf_array_find(ctx, off, group); at >= 0; at = pdf_array_find(ctx, off, group))
    pdf_array_delete(ctx, off, at);
  return group;
}

// A key of `dict` that names `wanted` already, else the first of base, base2, base3 ...
// that is free. Earlier stamps keep their names, so they keep drawing their own picture.
void resourceName(fz_context* ctx, pdf_obj* dict, const char* base, pdf_obj* wanted, char* name, size_t size) {
  for (int i = 0; wanted && i < pdf_dict_len(ctx, dict); ++i) {
    if (!pdf_objcmp(ctx, pdf_dict_get_val(ctx, dict, i), wanted)) {
      std::snprintf(name, size, "%s", pdf_to_name(ctx, pdf_dict_get_key(ctx, dict, i)));
      return;
    }
  }
  std::snprintf(name, size, "%s", base);
  for (int n = 2; pdf_dict_gets(ctx, dict, name); ++n) std::snprintf(name, size, "%s%d", base, n);
}

// The page's own copy of its (perhaps inherited, perhaps shared) resources and of the
// sub-dictionary `kind` in it, to which the stamp adds one entry.
pdf_obj* ownResourceDict(fz_context* ctx, pdf_document* doc, pdf_obj* page, pdf_obj* kind) {
  pdf_obj* shared = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
  pdf_obj* own = pdf_is_dict(ctx, shared) ? pdf_copy_dict(ctx, shared) : pdf_new_dict(ctx, doc, 2);
  pdf_dict_put_drop(ctx, page, PDF_NAME(Resources), own);
  pdf_obj* sub = pdf_dict_get(ctx, own, kind);
  pdf_obj* subOwn = pdf_is_dict(ctx, sub) ? pdf_copy_dict(ctx, sub) : pdf_new_dict(ctx, doc, 1);
  pdf_dict_put_drop(ctx, own, kind, subOwn);
  return subOwn;
}

// A new stream of bytes already deflated.
pdf_obj* addPackedStream(fz_context* ctx, pdf_document* doc, const unsigned char* data, size_t size) {
  fz_buffer* packed = fz_new_buffer_from_copied_data(ctx, data, size);
  pdf_obj* dict = nullptr;
  pdf_obj* stream = nullptr;
  fz_var(dict);
  fz_try(ctx) {
    dict = pdf_new_dict(ctx, doc, 1);
    pdf_dict_put(ctx, dict, PDF_NAME(Filter), PDF_NAME(FlateDecode));
    stream = pdf_add_stream(ctx, doc, packed, dict, 1);
  }
  fz_always(ctx) {
    fz_drop_buffer(ctx, packed);
    pdf_drop_obj(ctx, dict);
  }
  fz_catch(ctx) fz_rethrow(ctx);
  return stream;
}

// zlib's stream of no bytes, for the empty stream of each page without a picture.
constexpr unsigned char kEmptyDeflated[] = {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};

// A new stream of `text`, deflated here: the write copies streams as they are, and an
// empty raw stream in an AES-encrypted file is written without its padding block.
pdf_obj* addDeflatedStream(fz_context* ctx, pdf_document* doc, fz_buffer* text) {
  unsigned char* raw = nullptr;
  const size_t length = fz_buffer_storage(ctx, text, &raw);
  uLongf size = compressBound(static_cast<uLong>(length));
  unsigned char* data = static_cast<unsigned char*>(fz_malloc(ctx, size));
  pdf_obj* stream = nullptr;
  fz_try(ctx) {
    if (compress2(data, &size, raw, static_cast<uLong>(length), Z_DEFAULT_COMPRESSION) != Z_OK)
      fz_throw(ctx, FZ_ERROR_GENERIC, "cannot deflate a content stream");
    stream = addPackedStream(ctx, doc, data, size);
  }
  fz_always(ctx) fz_free(ctx, data);
  fz_catch(ctx) fz_rethrow(ctx);
  return stream;
}

// Stamps `image` over the displayed page: the earlier content gets a q in front (the
// shared stream `open`), the new stream closes whatever that content left open, and
// draws the picture in the group with a matrix that undoes the page's rotation and
// offset box, so the picture lands where the user saw it.
void stampPage(fz_context* ctx, pdf_document* doc, pdf_obj* page, pdf_obj* image, pdf_obj* group, pdf_obj* open,
               pdf_obj* contents) {
  Nesting nesting = scanNesting(ctx, doc, page, nullptr);
  char pictureName[64], layerName[64];
  pdf_obj* xobjects = ownResourceDict(ctx, doc, page, PDF_NAME(XObject));
  resourceName(ctx, xobjects, "QuilloraPicture", image, pictureName, sizeof pictureName);
  pdf_dict_puts(ctx, xobjects, pictureName, image);
  pdf_obj* properties = ownResourceDict(ctx, doc, page, PDF_NAME(Properties));
  resourceName(ctx, properties, "QuilloraLayer", group, layerName, sizeof layerName);
  pdf_dict_puts(ctx, properties, layerName, group);

  fz_rect box;
  fz_matrix pageCtm;
  pdf_page_obj_transform(ctx, page, &box, &pageCtm);
  fz_rect shown = fz_transform_rect(box, pageCtm);
  fz_matrix unitToShown = fz_make_matrix(shown.x1 - shown.x0, 0, 0, -(shown.y1 - shown.y0), shown.x0, shown.y1);
  fz_matrix m = fz_concat(unitToShown, fz_invert_matrix(pageCtm));

  fz_buffer* text = fz_new_buffer(ctx, 256);
  fz_try(ctx) {
    for (int32_t i = 0; i < nesting.unclosed; ++i) fz_append_string(ctx, text, "Q\n");
    char line[400];
    std::snprintf(line, sizeof line, "Q\nq /OC /%s BDC %.6f %.6f %.6f %.6f %.6f %.6f cm /%s Do EMC Q\n", layerName,
                  m.a, m.b, m.c, m.d, m.e, m.f, pictureName);
    fz_append_string(ctx, text, line);
    pdf_array_insert(ctx, contents, open, 0);
    pdf_array_push_drop(ctx, contents, addDeflatedStream(ctx, doc, text));
  }
  fz_always(ctx) fz_drop_buffer(ctx, text);
  fz_catch(ctx) fz_rethrow(ctx);
}

// A decoded PNG's rows (mupdf's pixmaps hold premultiplied samples).
struct PictureRows {
  const fz_pixmap* pixmap = nullptr;
  int32_t width = 0, height = 0;
};

// One row of the picture: its colour as RGB bytes, or its alpha bytes.
void fillRow(const PictureRows& rows, int32_t y, bool alpha, unsigned char* out) {
  const fz_pixmap* pix = rows.pixmap;
  const unsigned char* from = pix->samples + static_cast<size_t>(y) * pix->stride;
  const int n = pix->n;
  for (int32_t x = 0; x < rows.width; ++x, from += n) {
    const int a = pix->alpha ? from[n - 1] : 255;
    if (alpha) {
      *out++ = static_cast<unsigned char>(a);
      continue;
    }
    for (int k = 0; k < 3; ++k)
      *out++ = a == 255 ? from[k] : a == 0 ? 0 : static_cast<unsigned char>(std::min(255, (from[k] * 255 + a / 2) / a));
  }
}

// Moves what deflate has made into the buffer, growing it as needed, until the input is
// taken (or, at the end, the stream is finished).
void pumpDeflate(fz_context* ctx, z_stream* z, fz_buffer* out, int flush) {
  for (;;) {
    if (out->cap - out->len < 16384) fz_resize_buffer(ctx, out, out->cap * 2 + 16384);
    z->next_out = out->data + out->len;
    z->avail_out = static_cast<uInt>(std::min<size_t>(out->cap - out->len, UINT32_MAX));
    const uInt room = z->avail_out;
    const int rc = deflate(z, flush);
    out->len += room - z->avail_out;
    if (rc == Z_STREAM_END) return;
    if (rc != Z_OK && rc != Z_BUF_ERROR) fz_throw(ctx, FZ_ERROR_GENERIC, "cannot deflate the picture");
    if (flush != Z_FINISH && z->avail_in == 0 && z->avail_out != 0) return;
  }
}

// The colour or the alpha of the picture, deflated row by row.
fz_buffer* deflatePlane(fz_context* ctx, const PictureRows& rows, bool alpha) {
  const size_t rowBytes = static_cast<size_t>(rows.width) * (alpha ? 1 : 3);
  unsigned char* row = nullptr;
  fz_buffer* out = nullptr;
  z_stream z;
  std::memset(&z, 0, sizeof z);
  int started = 0;
  fz_var(row);
  fz_var(out);
  fz_var(started);
  fz_try(ctx) {
    row = static_cast<unsigned char*>(fz_malloc(ctx, rowBytes));
    out = fz_new_buffer(ctx, 65536);
    // Run lengths: the pictures are mostly transparent runs, coded several times faster
    // than at zlib's fastest level.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
      fz_throw(ctx, FZ_ERROR_MEMORY, "cannot start deflate");
    started = 1;
    for (int32_t y = 0; y < rows.height; ++y) {
      fillRow(rows, y, alpha, row);
      z.next_in = row;
      z.avail_in = static_cast<uInt>(rowBytes);
      pumpDeflate(ctx, &z, out, y + 1 == rows.height ? Z_FINISH : Z_NO_FLUSH);
    }
  }
  fz_always(ctx) {
    if (started) deflateEnd(&z);
    fz_free(ctx, row);
  }
  fz_catch(ctx) {
    fz_drop_buffer(ctx, out);
    fz_rethrow(ctx);
  }
  return out;
}

// An image XObject of 8-bit samples in `space` over the deflated `data`.
pdf_obj* addImageObject(fz_context* ctx, pdf_document* doc, const PictureRows& rows, pdf_obj* space, fz_buffer* data) {
  pdf_obj* image = pdf_add_new_dict(ctx, doc, 8);
  fz_try(ctx) {
    pdf_dict_put(ctx, image, PDF_NAME(Type), PDF_NAME(XObject));
    pdf_dict_put(ctx, image, PDF_NAME(Subtype), PDF_NAME(Image));
    pdf_dict_put_int(ctx, image, PDF_NAME(Width), rows.width);
    pdf_dict_put_int(ctx, image, PDF_NAME(Height), rows.height);
    pdf_dict_put(ctx, image, PDF_NAME(ColorSpace), space);
    pdf_dict_put_int(ctx, image, PDF_NAME(BitsPerComponent), 8);
    pdf_dict_put(ctx, image, PDF_NAME(Filter), PDF_NAME(FlateDecode));
    pdf_update_stream(ctx, doc, image, data, 1);
  }
  fz_catch(ctx) {
    pdf_drop_obj(ctx, image);
    fz_rethrow(ctx);
  }
  return image;
}

// The picture as an RGB image with its alpha as the soft mask (none for an opaque PNG),
// both compressed here, so the write copies them as they are.
pdf_obj* addRowsImage(fz_context* ctx, pdf_document* doc, const PictureRows& rows, bool withAlpha) {
  fz_buffer* colour = nullptr;
  fz_buffer* alpha = nullptr;
  pdf_obj* mask = nullptr;
  pdf_obj* image = nullptr;
  fz_var(colour);
  fz_var(alpha);
  fz_var(mask);
  fz_var(image);
  fz_try(ctx) {
    colour = deflatePlane(ctx, rows, false);
    image = addImageObject(ctx, doc, rows, PDF_NAME(DeviceRGB), colour);
    if (withAlpha) {
      alpha = deflatePlane(ctx, rows, true);
      mask = addImageObject(ctx, doc, rows, PDF_NAME(DeviceGray), alpha);
      pdf_dict_put(ctx, image, PDF_NAME(SMask), mask);
    }
  }
  fz_always(ctx) {
    fz_drop_buffer(ctx, colour);
    fz_drop_buffer(ctx, alpha);
    pdf_drop_obj(ctx, mask);
  }
  fz_catch(ctx) {
    pdf_drop_obj(ctx, image);
    fz_rethrow(ctx);
  }
  return image;
}

// Whether `data` is one complete zlib stream of exactly `expected` bytes.
bool inflatesTo(const uint8_t* data, uint32_t length, uint64_t expected) {
  if (!data) return false;
  z_stream z;
  std::memset(&z, 0, sizeof z);
  if (inflateInit(&z) != Z_OK) return false;
  unsigned char out[65536];
  uint64_t total = 0;
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = length;
  int rc = Z_OK;
  while (rc == Z_OK && total <= expected) {
    z.next_out = out;
    z.avail_out = sizeof out;
    rc = inflate(&z, Z_NO_FLUSH);
    total += sizeof out - z.avail_out;
  }
  const bool whole = rc == Z_STREAM_END && z.avail_in == 0 && total == expected;
  inflateEnd(&z);
  return whole;
}

// The caller's deflated planes as the image and its soft mask, stored as they are.
pdf_obj* addDeflatedPicture(fz_context* ctx, pdf_document* doc, const PdfPagePicture& picture) {
  PictureRows size;
  size.width = picture.width;
  size.height = picture.height;
  fz_buffer* colour = nullptr;
  fz_buffer* alpha = nullptr;
  pdf_obj* mask = nullptr;
  pdf_obj* image = nullptr;
  fz_var(colour);
  fz_var(alpha);
  fz_var(mask);
  fz_var(image);
  fz_try(ctx) {
    colour = fz_new_buffer_from_copied_data(ctx, picture.colour, picture.colourLength);
    alpha = fz_new_buffer_from_copied_data(ctx, picture.alpha, picture.alphaLength);
    image = addImageObject(ctx, doc, size, PDF_NAME(DeviceRGB), colour);
    mask = addImageObject(ctx, doc, size, PDF_NAME(DeviceGray), alpha);
    pdf_dict_put(ctx, image, PDF_NAME(SMask), mask);
  }
  fz_always(ctx) {
    fz_drop_buffer(ctx, colour);
    fz_drop_buffer(ctx, alpha);
    pdf_drop_obj(ctx, mask);
  }
  fz_catch(ctx) {
    pdf_drop_obj(ctx, image);
    fz_rethrow(ctx);
  }
  return image;
}

// The picture's image object, or null when its bytes do not decode.
pdf_obj* addPicture(fz_context* ctx, pdf_document* doc, const PdfPagePicture& picture) {
  if (picture.colour) return addDeflatedPicture(ctx, doc, picture);
  fz_buffer* bytes = nullptr;
  fz_image* image = nullptr;
  fz_pixmap* decoded = nullptr;
  fz_pixmap* rgb = nullptr;
  pdf_obj* added = nullptr;
  fz_var(bytes);
  fz_var(image);
  fz_var(decoded);
  fz_var(rgb);
  fz_var(added);
  fz_try(ctx) {
    bytes = fz_new_buffer_from_copied_data(ctx, picture.png, picture.length);
    image = fz_new_image_from_buffer(ctx, bytes);
    decoded = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
    if (fz_colorspace_type(ctx, decoded->colorspace) != FZ_COLORSPACE_RGB || decoded->s) {
      rgb = fz_convert_pixmap(ctx, decoded, fz_device_rgb(ctx), nullptr, nullptr, fz_default_color_params, 1);
    }
    PictureRows rows;
    rows.pixmap = rgb ? rgb : decoded;
    rows.width = rows.pixmap->w;
    rows.height = rows.pixmap->h;
    added = addRowsImage(ctx, doc, rows, rows.pixmap->alpha != 0);
  }
  fz_always(ctx) {
    fz_drop_pixmap(ctx, rgb);
    fz_drop_pixmap(ctx, decoded);
    fz_drop_image(ctx, image);
    fz_drop_buffer(ctx, bytes);
  }
  fz_catch(ctx) {
    if (fz_caught(ctx) == FZ_ERROR_MEMORY) fz_rethrow(ctx);
    added = nullptr;
  }
  return added;
}

// Whether the chunks after the header lie within the bytes and hold image data before
// the end chunk: mupdf draws a PNG without image data as an empty (black) picture.
bool pngChunksComplete(const uint8_t* png, uint32_t length) {
  bool data = false;
  for (uint64_t at = kPngHeaderBytes; at + 12 <= length;) {
    uint32_t size = (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) | (uint32_t{png[at + 2]} << 8) | png[at + 3];
    const uint8_t* type = png + at + 4;
    if (at + 12 + size > length) return false;
    if (std::memcmp(type, "IDAT", 4) == 0 && size > 0) data = true;
    if (std::memcmp(type, "IEND", 4) == 0) return data;
    at += 12 + uint64_t{size};
  }
  return false;
}

// Deflated planes must inflate to the picture's size; PNG bytes must pass the header
// check and hold their chunks.
bool pictureAccepted(const PdfPagePicture& picture, int32_t pages) {
  if (picture.page < 0 || picture.page >= pages) return false;
  if (picture.colour) {
    if (!pictureSizeAllowed(picture.width, picture.height)) return false;
    const uint64_t pixels = uint64_t(picture.width) * uint64_t(picture.height);
    return inflatesTo(picture.colour, picture.colourLength, pixels * 3) &&
           inflatesTo(picture.alpha, picture.alphaLength, pixels);
  }
  PngHeader header;
  return picture.png && picture.length <= INT32_MAX &&
         readPngHeader(picture.png, static_cast<int32_t>(picture.length), header) == PngHeaderCheck::kOk &&
         pngChunksComplete(picture.png, picture.length);
}

// Page i of the copy: its earlier content, then its stamp or an empty stream.
void writePage(fz_context* ctx, pdf_document* doc, int32_t i, int32_t chosenPicture, PdfPagePicture* pictures,
               pdf_obj* group, pdf_obj* open, bool* anySkipped) {
  pdf_obj* page = pdf_lookup_page_obj(ctx, doc, i);
  pdf_obj* old = pdf_dict_get(ctx, page, PDF_NAME(Contents));
  pdf_obj* contents = pdf_new_array(ctx, doc, 4);
  fz_try(ctx) {
    if (pdf_is_array(ctx, old)) {
      for (int k = 0; k < pdf_array_len(ctx, old); ++k) pdf_array_push(ctx, contents, pdf_array_get(ctx, old, k));
    } else if (old) {
      pdf_array_push(ctx, contents, old);
    }
    pdf_obj* image = nullptr;
    if (chosenPicture >= 0) {
      image = addPicture(ctx, doc, pictures[chosenPicture]);
      if (!image) {
        pictures[chosenPicture].result = kPdfPictureSkipped;
        *anySkipped = true;
      }
    }
    if (image) {
      fz_try(ctx) stampPage(ctx, doc, page, image, group, open, contents);
      fz_always(ctx) pdf_drop_obj(ctx, image);
      fz_catch(ctx) fz_rethrow(ctx);
    } else {
      // A page without a picture still gets its stream, so every save adds one per page.
      pdf_array_push_drop(ctx, contents, addPackedStream(ctx, doc, kEmptyDeflated, sizeof kEmptyDeflated));
    }
    pdf_dict_put(ctx, page, PDF_NAME(Contents), contents);
  }
  fz_always(ctx) pdf_drop_obj(ctx, contents);
  fz_catch(ctx) fz_rethrow(ctx);
}

}  // namespace

int32_t saveAnnotated(const PdfPathChar* source, const PdfPathChar* target, PdfPagePicture* pictures,
                      int32_t pictureCount) {
  if (!source || !target || pictureCount < 0 || (pictureCount > 0 && !pictures)) return kPdfBadArgument;
  if (samePathText(source, target)) return kPdfSameFile;
  std::string targetName = mupdfPath(target);
  if (targetName.empty()) return kPdfSaveFailed;
  fz_context* ctx = threadContext();
  if (!ctx) return kPdfOutOfMemory;
  pdf_document* doc = nullptr;
  int32_t pages = 0;
  int32_t status = openDocument(ctx, source, &doc, &pages);
  if (status != kPdfOk) return status;

  // The last picture given for a page is the one stamped.
  std::vector<int32_t> pictureOfPage(static_cast<size_t>(pages), -1);
  bool skipped = false;
  for (int32_t i = 0; i < pictureCount; ++i) {
    pictures[i].result = kPdfOk;
    if (pictureAccepted(pictures[i], pages)) {
      pictureOfPage[static_cast<size_t>(pictures[i].page)] = i;
    } else {
      pictures[i].result = kPdfPictureSkipped;
      skipped = true;
    }
  }

  volatile int32_t result = kPdfOk;
  bool anySkipped = skipped;
  pdf_obj* open = nullptr;
  fz_var(open);
  fz_try(ctx) {
    pdf_obj* group = layerGroup(ctx, doc);
    fz_buffer* q = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>("q\n"), 2);
    fz_try(ctx) open = addDeflatedStream(ctx, doc, q);
    fz_always(ctx) fz_drop_buffer(ctx, q);
    fz_catch(ctx) fz_rethrow(ctx);

    for (int32_t i = 0; i < pages; ++i)
      writePage(ctx, doc, i, pictureOfPage[static_cast<size_t>(i)], pictures, group, open, &anySkipped);

    // Objects are written as they are: the pictures come compressed, the source's
    // streams are copied without being decoded, and nothing is collected.
    pdf_write_options options = pdf_default_write_options;
    options.do_encrypt = PDF_ENCRYPT_KEEP;  // a file with an owner password keeps it
    pdf_save_document(ctx, doc, targetName.c_str(), &options);
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, open);
    pdf_drop_document(ctx, doc);
  }
  fz_catch(ctx) result = statusOfCaught(ctx, kPdfSaveFailed);
  if (result == kPdfOk && anySkipped) result = kPdfPictureSkipped;
  return result;
}

}  // namespace quillora::pdf::engine
