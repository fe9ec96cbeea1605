// Bounded waits for a graph's state: a filter that never finishes its change (an encoder
// that does not drain) gives the caller VFW_E_TIMEOUT instead of hanging the thread
// that asked, which can then shut the graph down by force.
#pragma once

#include <windows.h>
#include <control.h>
#include <strmif.h>

namespace quillora::directshow {

constexpr DWORD kStateWaitMs = 5000;

// S_OK once the graph is in target; VFW_E_TIMEOUT when it is not within limitMs; the
// graph's error when it reports one (VFW_S_CANT_CUE counts as done: a live source
// pauses without data).
HRESULT waitForGraphState(IMediaControl* control, OAFilterState target, DWORD limitMs = kStateWaitMs);
// Stops the graph and waits for the stop within limitMs; then stops by itself any
// filter the graph left active (after a failed run, or a stop that timed out).
HRESULT stopGraph(IMediaControl* control, DWORD limitMs = kStateWaitMs);

}  // namespace quillora::directshow
