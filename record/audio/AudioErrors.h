// The recorder's audio failures as the MP4 writer reports them to the record window.
#pragma once

#include <windows.h>

namespace quillora::record {

// The endpoint cannot be opened or set up, or its sound cannot be turned into AAC.
constexpr HRESULT RECORD_E_AUDIO_NOT_FOUND = static_cast<HRESULT>(0xE0000004);
// The capture stream would not start.
constexpr HRESULT RECORD_E_AUDIO_START = static_cast<HRESULT>(0xE0000006);

}  // namespace quillora::record
