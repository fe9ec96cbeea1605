/*
 * Walks a page's content token by token and tracks how deep q nests, stopping early on a cancel or
 * once the nesting passes the limit. The lexer reads the operators, and after an ID keyword the
 * raw image bytes are taken from the same stream until EI, so lexing resumes behind the image.
 */
#include "reader/engine/ContentScan.h"

#include <cstring>

namespace quillora::pdf::engine {

namespace {

// The bytes of an inline image run from "ID" to "EI" between white space; they are
// skipped, so that no q or Q inside them is counted.
void skipInlineImage(fz_context* ctx, fz_stream* stm) {
  int previous2 = ' ', previous = ' ';
  for (int c = fz_read_byte(ctx, stm); c != EOF; c = fz_read_byte(ctx, stm)) {
    bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if ((space || c == EOF) && previous == 'I' && previous2 == 'E') return;
    previous2 = previous;
    previous = c;
  }
}

}  // namespace

Nesting scanNesting(fz_context* ctx, pdf_document* doc, pdf_obj* page, const fz_cookie* cookie) {
  Nesting nesting;
  pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
  if (!contents) return nesting;
  fz_stream* stm = nullptr;
  pdf_lexbuf buf;
  pdf_lexbuf_init(ctx, &buf, PDF_LEXBUF_SMALL);
  fz_var(stm);
  fz_try(ctx) {
    stm = pdf_open_contents_stream(ctx, doc, contents);
    int32_t depth = 0;
    // The cookie is looked at on token 0 and then every 1024 tokens. After a cancel the counts
    // cover only the part read so far.
    for (int32_t tokens = 0;; ++tokens) {
      if (cookie && (tokens & 1023) == 0 && __atomic_load_n(&cookie->abort, __ATOMIC_RELAXED)) {
        nesting.cancelled = true;
        break;
      }
      pdf_token tok = pdf_lex(ctx, stm, &buf);
      if (tok == PDF_TOK_EOF || tok == PDF_TOK_ERROR) break;
      if (tok != PDF_TOK_KEYWORD) continue;
      if (std::strcmp(buf.scratch, "q") == 0) {
        if (++depth > nesting.deepest) nesting.deepest = depth;
        // Stops at depth 257, so unclosed is then the depth reached, not the count at the end of
        // the content.
        if (depth > kMaxGraphicsNesting) break;
      } else if (std::strcmp(buf.scratch, "Q") == 0) {
        // A Q without a q is ignored, so "Q q q Q" gives deepest 2 and unclosed 1.
        if (depth > 0) --depth;
      } else if (std::strcmp(buf.scratch, "ID") == 0) {
        skipInlineImage(ctx, stm);
      }
    }
    nesting.unclosed = depth;
  }
  fz_always(ctx) {
    fz_drop_stream(ctx, stm);
    pdf_lexbuf_fin(ctx, &buf);
  }
  fz_catch(ctx) fz_rethrow(ctx);
  return nesting;
}

}  // namespace quillora::pdf::engine
