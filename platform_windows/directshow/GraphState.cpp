#include "platform_windows/directshow/GraphState.h"

#include <vfwmsgs.h>

namespace quillora::directshow {

HRESULT waitForGraphState(IMediaControl* control, OAFilterState target, DWORD limitMs) {
  if (control == nullptr) return E_POINTER;
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD spent = GetTickCount() - start;
    const DWORD slice = spent >= limitMs ? 0 : (limitMs - spent < 50 ? limitMs - spent : 50);
    OAFilterState state = State_Stopped;
    const HRESULT hr = control->GetState(static_cast<LONG>(slice), &state);
    if (FAILED(hr)) return hr;
    if (hr != VFW_S_STATE_INTERMEDIATE && state == target) return S_OK;
    if (GetTickCount() - start >= limitMs) return VFW_E_TIMEOUT;
    if (hr != VFW_S_STATE_INTERMEDIATE) Sleep(1);  // settled elsewhere: a change may be on its way
  }
}

namespace {

// Stops each filter of the graph that is not stopped. The graph leaves the filters it
// paused before one failed in a failed run, and believes itself stopped; its release
// would then spin on pins that refuse to disconnect while active.
void stopEachFilter(IMediaControl* control) {
  IFilterGraph* graph = nullptr;
  if (FAILED(control->QueryInterface(IID_IFilterGraph, reinterpret_cast<void**>(&graph)))) return;
  IEnumFilters* filters = nullptr;
  if (SUCCEEDED(graph->EnumFilters(&filters))) {
    IBaseFilter* filter = nullptr;
    while (filters->Next(1, &filter, nullptr) == S_OK) {
      FILTER_STATE state = State_Stopped;
      filter->GetState(0, &state);
      if (state != State_Stopped) filter->Stop();
      filter->Release();
    }
    filters->Release();
  }
  graph->Release();
}

}  // namespace

HRESULT stopGraph(IMediaControl* control, DWORD limitMs) {
  if (control == nullptr) return E_POINTER;
  HRESULT hr = control->Stop();
  if (SUCCEEDED(hr)) hr = waitForGraphState(control, State_Stopped, limitMs);
  stopEachFilter(control);
  return hr;
}

}  // namespace quillora::directshow
