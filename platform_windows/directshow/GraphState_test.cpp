// The bounded state waits against Wine's filter graph with a filter that never finishes
// its pause (as an encoder that does not drain).
#include "platform_windows/directshow/GraphState.h"

#include <gtest/gtest.h>
#include <uuids.h>

#include "platform_windows/directshow/BaseFilter.h"
#include "platform_windows/directshow/ComTestSupport.h"

namespace quillora::directshow {
namespace {

// {5B0C7E0D-2A57-4C1B-9E53-6F1C2B8A7D11}
const CLSID kStuckClsid = {0x5b0c7e0d, 0x2a57, 0x4c1b, {0x9e, 0x53, 0x6f, 0x1c, 0x2b, 0x8a, 0x7d, 0x11}};

// Pauses and runs like its base but reports those states as never settled. It has no pins, so the
// graph has nothing to connect or stream.
class StuckFilter : public CBaseFilter {
 public:
  StuckFilter() : CBaseFilter(L"Stuck", &lock_, kStuckClsid) {}
  STDMETHODIMP GetState(DWORD timeoutMs, FILTER_STATE* state) override {
    const HRESULT hr = CBaseFilter::GetState(timeoutMs, state);
    // Errors and the stopped state pass through unchanged, so stopGraph can still see the stop
    // complete.
    if (hr != S_OK || *state == State_Stopped) return hr;
    // Uses up some of the allowed time, at most 20 ms, so the polling caller does not spin.
    Sleep(timeoutMs < 20 ? timeoutMs : 20);
    return VFW_S_STATE_INTERMEDIATE;
  }
  int GetPinCount() override { return 0; }
  CBasePin* GetPin(int) override { return nullptr; }

 private:
  CCritSec lock_;
};

class GraphStateTest : public fake::ComTest {};

TEST_F(GraphStateTest, WaitEndsWhenAFilterNeverSettles) {
  IMediaControl* control = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IMediaControl,
                             reinterpret_cast<void**>(&control)),
            S_OK);
  IFilterGraph* graph = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IFilterGraph, reinterpret_cast<void**>(&graph)), S_OK);
  auto* stuck = new StuckFilter();
  stuck->AddRef();
  ASSERT_EQ(graph->AddFilter(stuck, L"Stuck"), S_OK);

  EXPECT_EQ(waitForGraphState(nullptr, State_Paused), E_POINTER);
  // Pause may return S_FALSE while the change is pending, so any success code will do.
  ASSERT_TRUE(SUCCEEDED(control->Pause()));
  // waitForGraphState asks in slices of up to 50 ms and keeps getting an intermediate answer, so
  // only the 300 ms limit ends its loop.
  EXPECT_EQ(waitForGraphState(control, State_Paused, 300), VFW_E_TIMEOUT);
  // Stopping still works, and the wait for it ends.
  EXPECT_EQ(stopGraph(control, 5000), S_OK);
  EXPECT_TRUE(stuck->IsStopped());

  graph->Release();
  control->Release();
  // The test's own reference keeps the filter valid for the IsStopped check and past the graph's
  // release.
  stuck->Release();
}

}  // namespace
}  // namespace quillora::directshow
