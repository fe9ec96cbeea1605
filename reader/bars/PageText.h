// The text of the tool bar's page-number buttons: the number(s) of the page(s) of the
// current row, counted from the document's first page number; "." stands for a page
// whose number would be below 1.
#pragma once

#include <string>

#include "reader/bars/ReaderViewState.h"

namespace reader {

// Empty without a page view.
std::wstring pageText(const ReaderViewState& view);

}  // namespace reader
