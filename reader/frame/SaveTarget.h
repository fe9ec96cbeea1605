// Where the annotated save may write and how: the open file is never a target, whatever
// spelling names it, and an existing target is replaced only by a complete new file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/frame/ReaderDocument.h"

namespace reader {

// Whether target names the file at open: the same full path ignoring letter case once
// "..", relative parts and short (8.3) names are resolved, or, when both exist, the same
// file on the same volume (a link or another spelling of a share).
bool namesSameFile(const std::wstring& open, const std::wstring& target);

// The notice codes of a failed save.
enum SaveCode : int32_t {
  kSaved = 0,
  kTargetNotReplaceable = 1,  // read-only, a folder, or held open by another program
  kWriteFailed = 2,           // the new file could not be written completely
  kSourceUnreadable = 4,      // the open file can no longer be read
};

// Writes the annotated copy of source into a file of this process beside target, flushes
// it and then puts it in target's place. On any failure target is as it was and the
// file beside it is gone.
int32_t saveReplacing(ReaderDocumentSource& documents, const std::wstring& source, const std::wstring& target,
                      std::vector<PdfPagePicture>& pictures);

}  // namespace reader
