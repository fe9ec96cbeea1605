/*
 * Counts and mends a page tree depth first, and rounds a page's rotation to a quarter turn.
 * walkPageTree finds the root and hands it to a Walk, whose recursion shares one set of object
 * numbers, one running total and one stop flag across all levels.
 */
#include "reader/engine/PageTree.h"

namespace quillora::pdf::engine {

namespace {

// Deeper trees than this are not made by any writer; their deeper kids are dropped.
constexpr int32_t kMaxDepth = 64;

struct Walk {
  fz_context* ctx;
  std::unordered_set<int>& seen;  // object numbers of the nodes and pages met
  int32_t limit;
  std::vector<pdf_obj*>* pages;
  int32_t found = 0;
  bool tooMany = false;

  // The pages below `node`; sets its /Count.
  int32_t node(pdf_obj* node, int32_t depth) {
    pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
    int32_t count = 0;
    // The index moves on only past a kid that stays, because a deletion shifts the later kids down
    // into its place.
    for (int i = 0; i < pdf_array_len(ctx, kids) && !tooMany;) {
      pdf_obj* kid = pdf_array_get(ctx, kids, i);
      bool repeated = pdf_is_indirect(ctx, kid) && !seen.insert(pdf_to_num(ctx, kid)).second;
      bool isNode = pdf_is_array(ctx, pdf_dict_get(ctx, kid, PDF_NAME(Kids)));
      if (!pdf_is_dict(ctx, kid) || repeated || (isNode && depth >= kMaxDepth)) {
        pdf_array_delete(ctx, kids, i);
        continue;
      }
      if (isNode) {
        count += this->node(kid, depth + 1);
      } else {
        ++count;
        // `found` runs over the whole tree while `count` covers this node alone. With a limit of 2
        // the third page sets the flag, is not appended, and ends the loop at every level.
        if (++found > limit) tooMany = true;
        else if (pages) pages->push_back(pdf_keep_obj(ctx, kid));
      }
      ++i;
    }
    pdf_dict_put_int(ctx, node, PDF_NAME(Count), count);
    return count;
  }
};

}  // namespace

int32_t walkPageTree(fz_context* ctx, pdf_document* doc, int32_t limit, std::unordered_set<int>& seen,
                     std::vector<pdf_obj*>* pages) {
  pdf_obj* root = pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(Pages));
  if (!pdf_is_dict(ctx, root)) return 0;
  seen.clear();
  Walk walk{ctx, seen, limit, pages};
  // Recorded before the walk, so a kid that refers back to the root is dropped as a repeat.
  if (pdf_is_indirect(ctx, root)) walk.seen.insert(pdf_to_num(ctx, root));
  int32_t count = walk.node(root, 0);
  return walk.tooMany ? -1 : count;
}

int32_t pageRotation(fz_context* ctx, pdf_obj* page) {
  int32_t rotate = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Rotate))) % 360;
  if (rotate < 0) rotate += 360;
  // Rounds to the nearest quarter: 50 gives 95 / 90 = 1, so 90; 350 gives 4, so 360, which the
  // last remainder turns into 0.
  return (90 * ((rotate + 45) / 90)) % 360;
}

}  // namespace quillora::pdf::engine
