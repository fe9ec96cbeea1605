// The loader behind loadPdfLibrary, with the folder given: tests load from folders of
// their own (one without the DLL, one with a DLL of another interface version).
#pragma once

namespace quillora::pdf {

// Loads QuilloraPdf.dll from `folder` (ending in a separator) unless one is loaded.
bool loadPdfLibraryFrom(const wchar_t* folder);

}  // namespace quillora::pdf
