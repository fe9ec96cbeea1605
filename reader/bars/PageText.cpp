#include "reader/bars/PageText.h"

namespace reader {

namespace {

std::wstring number(int n, int below) { return n < below ? std::wstring(L".") : std::to_wstring(n); }

}  // namespace

std::wstring pageText(const ReaderViewState& view) {
  if (!view.hasPageView) return std::wstring();
  const int k = view.rowExists ? view.page : 0;
  const int n = view.firstPageNumber + k;
  const int last = view.firstPageNumber + view.pageCount - 1;
  switch (view.layout) {
    case 0:
      return number(n, 1) + (view.currentRow % 2 == 0 ? L" L" : L" R");
    case 2:
      // The left slot of a row that starts on the right is page -1: the row shows the
      // first page alone.
      if (k < 0) return number(n + 1, 1);
      if (n < last) {
        if (n < 0) return L". , .";
        return number(n, 1) + L" , " + std::to_wstring(n + 1);
      }
      return number(n, 1);
    default:
      return number(n, 1);
  }
}

}  // namespace reader
