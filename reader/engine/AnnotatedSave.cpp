#include "reader/engine/AnnotatedSave.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
    pdf_array_push_drop(ctx, contents, pdf_add_stream(ctx, doc, text, nullptr, 0));
  }
  fz_always(ctx) fz_drop_buffer(ctx, text);
  fz_catch(ctx) fz_rethrow(ctx);
}

// The picture's image object, or null when its bytes do not decode.
pdf_obj* addPicture(fz_context* ctx, pdf_document* doc, const PdfPagePicture& picture) {
  fz_buffer* bytes = nullptr;
  fz_image* image = nullptr;
  pdf_obj* added = nullptr;
  fz_var(bytes);
  fz_var(image);
  fz_var(added);
  fz_try(ctx) {
    bytes = fz_new_buffer_from_copied_data(ctx, picture.png, picture.length);
    image = fz_new_image_from_buffer(ctx, bytes);
    added = pdf_add_image(ctx, doc, image);
  }
  fz_always(ctx) {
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

bool pictureAccepted(const PdfPagePicture& picture, int32_t pages) {
  PngHeader header;
  return picture.page >= 0 && picture.page < pages && picture.png && picture.length <= INT32_MAX &&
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
      fz_buffer* empty = fz_new_buffer(ctx, 1);
      fz_try(ctx) pdf_array_push_drop(ctx, contents, pdf_add_stream(ctx, doc, empty, nullptr, 0));
      fz_always(ctx) fz_drop_buffer(ctx, empty);
      fz_catch(ctx) fz_rethrow(ctx);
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
    fz_try(ctx) open = pdf_add_stream(ctx, doc, q, nullptr, 0);
    fz_always(ctx) fz_drop_buffer(ctx, q);
    fz_catch(ctx) fz_rethrow(ctx);

    for (int32_t i = 0; i < pages; ++i)
      writePage(ctx, doc, i, pictureOfPage[static_cast<size_t>(i)], pictures, group, open, &anySkipped);

    pdf_write_options options = pdf_default_write_options;
    options.do_compress = 1;
    options.do_compress_images = 1;
    options.do_compress_fonts = 1;
    options.do_garbage = 1;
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
