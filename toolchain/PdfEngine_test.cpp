// The PDF engine's libraries as built by scripts/setup: mupdf opens a small PDF written
// here, reads its page sizes and renders a page whose content stream is Flate-compressed
// (zlib) and whose text is in Helvetica, which only the embedded base-14 fonts provide.
#include <mupdf/fitz.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kFile = "pdf_engine_check.pdf";

// Page 1: 612 x 792, a black square at (100,100)-(200,200) in PDF space (origin bottom
// left) and a line of text; page 2: 842 x 595, empty.
std::string compressed(const std::string& text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  if (compress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(text.data()),
               static_cast<uLong>(text.size())) != Z_OK) {
    return {};
  }
  out.resize(size);
  return out;
}

std::string writeTwoPagePdf() {
  const std::string content = compressed("0 g 100 100 100 100 re f BT /F1 48 Tf 100 600 Td (Hello) Tj ET\n");
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R"
      " /Resources << /Font << /F1 6 0 R >> >> >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] >>",
      "<< /Length " + std::to_string(content.size()) + " /Filter /FlateDecode >>\nstream\n" + content +
          "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  std::string pdf = "%PDF-1.7\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

struct Opened {
  int pages = -1;
  fz_rect bounds[2] = {};
  int textPixels = 0;    // non-white pixels where the text is drawn
  unsigned char inside = 0;   // grey inside the square
  unsigned char outside = 0;  // grey of the white page beside it
  std::string error;
};

// Plain C-style code: fz_try/fz_catch jump with longjmp.
Opened openAndRender(const char* path) {
  Opened result;
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (!ctx) {
    result.error = "no context";
    return result;
  }
  fz_document* doc = nullptr;
  fz_pixmap* pix = nullptr;
  fz_var(doc);
  fz_var(pix);
  fz_try(ctx) {
    fz_register_document_handlers(ctx);
    doc = fz_open_document(ctx, path);
    result.pages = fz_count_pages(ctx, doc);
    for (int i = 0; i < 2 && i < result.pages; ++i) {
      fz_page* page = fz_load_page(ctx, doc, i);
      result.bounds[i] = fz_bound_page(ctx, page);
      fz_drop_page(ctx, page);
    }
    pix = fz_new_pixmap_from_page_number(ctx, doc, 0, fz_identity, fz_device_gray(ctx), 0);
    const unsigned char* samples = fz_pixmap_samples(ctx, pix);
    const int stride = static_cast<int>(fz_pixmap_stride(ctx, pix));
    // Device space has its origin top left: PDF y 150 is row 792 - 150.
    result.inside = samples[(792 - 150) * stride + 150];
    result.outside = samples[(792 - 150) * stride + 300];
    for (int y = 792 - 650; y < 792 - 590; ++y) {
      for (int x = 100; x < 250; ++x) {
        result.textPixels += samples[y * stride + x] < 128 ? 1 : 0;
      }
    }
  }
  fz_always(ctx) {
    fz_drop_pixmap(ctx, pix);
    fz_drop_document(ctx, doc);
  }
  fz_catch(ctx) {
    result.error = fz_caught_message(ctx);
  }
  fz_drop_context(ctx);
  return result;
}

TEST(PdfEngine, OpensMeasuresAndRendersAPdfItWrote) {
  const std::string pdf = writeTwoPagePdf();
  FILE* file = std::fopen(kFile, "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(pdf.data(), 1, pdf.size(), file), pdf.size());
  std::fclose(file);

  const Opened opened = openAndRender(kFile);
  ASSERT_EQ(opened.error, "");
  EXPECT_EQ(opened.pages, 2);
  EXPECT_EQ(opened.bounds[0].x1 - opened.bounds[0].x0, 612);
  EXPECT_EQ(opened.bounds[0].y1 - opened.bounds[0].y0, 792);
  EXPECT_EQ(opened.bounds[1].x1 - opened.bounds[1].x0, 842);
  EXPECT_EQ(opened.bounds[1].y1 - opened.bounds[1].y0, 595);
  EXPECT_EQ(opened.inside, 0);
  EXPECT_EQ(opened.outside, 255);
  // "Hello" at 48 pt covers a few hundred pixels; without the built-in Helvetica none.
  EXPECT_GT(opened.textPixels, 300);
  std::remove(kFile);
}

TEST(PdfEngine, RefusesAFileThatIsNotAPdf) {
  FILE* file = std::fopen(kFile, "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("not a PDF at all\n", file);
  std::fclose(file);
  const Opened opened = openAndRender(kFile);
  EXPECT_NE(opened.error, "");
  std::remove(kFile);
}

}  // namespace
