// The MP4 writer's own failure codes, as the record window tells them apart.
#pragma once

#include <windows.h>

#include "record/audio/AudioErrors.h"

namespace quillora::record {

constexpr HRESULT RECORD_E_FORMAT = static_cast<HRESULT>(0xE0000001);

// The message a capture thread posts to the record window when the file can take no more
// (wParam kWriterFailed).
constexpr UINT kWriterFailedMessage = 1725;
constexpr WPARAM kWriterFailed = 2580;

}  // namespace quillora::record
