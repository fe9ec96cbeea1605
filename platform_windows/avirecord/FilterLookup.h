// Finding the parts of a graph: a filter of a system category by its friendly name (the
// name the settings page stores), and a filter's first free pin of a direction.
#pragma once

#include <windows.h>
#include <strmif.h>

namespace quillora::record {

// ERROR_NOT_FOUND: a success value; the caller treats it as a failure.
constexpr HRESULT kFilterNotFound = 1168;

// S_OK with out bound to the filter whose "FriendlyName" equals name exactly (the last
// one when several carry it); kFilterNotFound when none does or the category is empty;
// the system's error when the category cannot be enumerated.
HRESULT findFilterByFriendlyName(const CLSID& category, const wchar_t* name, IBaseFilter** out);
// S_OK with the first pin of direction that is not connected; out stays null when there
// is none (the connection that follows fails then).
HRESULT findUnconnectedPin(PIN_DIRECTION direction, IBaseFilter* filter, IPin** out);

}  // namespace quillora::record
