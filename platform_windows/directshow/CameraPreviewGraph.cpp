/*
 * Builds and tears down a capture graph: start() creates the graph, adds source and renderer,
 * connects the best free output pin and runs it. Each COM pointer is a member that is null when
 * not held, so stop() can undo a start that got only part of the way. start() uses it for that on
 * failure, and also to end an earlier preview.
 */
#include "platform_windows/directshow/CameraPreviewGraph.h"

#include <control.h>
#include <uuids.h>

#include <new>

#include "platform_windows/directshow/TextureRenderer.h"

namespace quillora::directshow {

namespace {

// Upper limit in milliseconds for stop() to wait for the graph's state change.
constexpr DWORD kStopWaitMs = 5000;

bool pinCategory(IPin* pin, GUID* category) {
  IKsPropertySet* properties = nullptr;
  if (FAILED(pin->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&properties)))) return false;
  DWORD returned = 0;
  const HRESULT hr =
      properties->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, category, sizeof(GUID), &returned);
  properties->Release();
  // The size is checked as well, so a property set that succeeds with a shorter answer does not
  // count as a category.
  return SUCCEEDED(hr) && returned == sizeof(GUID);
}

// Looks through the pin's types until one has the video major type. A pin that lists no types, or
// gives no enumerator, counts as video; a pin listing only other types, such as audio, does not.
bool offersVideo(IPin* pin) {
  IEnumMediaTypes* types = nullptr;
  if (FAILED(pin->EnumMediaTypes(&types)) || types == nullptr) return true;  // let the connection decide
  bool video = false;
  bool any = false;
  AM_MEDIA_TYPE* type = nullptr;
  while (!video && types->Next(1, &type, nullptr) == S_OK && type != nullptr) {
    any = true;
    video = type->majortype == MEDIATYPE_Video;
    // Each type belongs to the caller: its format block and pUnk go first, then the structure that
    // points to them.
    if (type->pbFormat != nullptr) CoTaskMemFree(type->pbFormat);
    if (type->pUnk != nullptr) type->pUnk->Release();
    CoTaskMemFree(type);
    type = nullptr;
  }
  types->Release();
  return video || !any;
}

// The unconnected output pin to show: preview, else capture, else the first with video.
IPin* pickOutputPin(IBaseFilter* filter) {
  IEnumPins* pins = nullptr;
  if (FAILED(filter->EnumPins(&pins)) || pins == nullptr) return nullptr;
  IPin* chosen[3] = {nullptr, nullptr, nullptr};
  IPin* pin = nullptr;
  while (pins->Next(1, &pin, nullptr) == S_OK && pin != nullptr) {
    PIN_DIRECTION direction;
    IPin* peer = nullptr;
    const bool free = SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT &&
                      pin->ConnectedTo(&peer) == VFW_E_NOT_CONNECTED;
    // A connected pin hands out a counted reference to its peer, which was asked for only to learn
    // that the pin is taken.
    if (peer != nullptr) peer->Release();
    GUID category = GUID_NULL;
    int rank = -1;
    if (free) {
      // The call fills category even when it is not preview, and the next branch relies on that.
      // If it fails, category is normally still GUID_NULL and the pin is judged by its media
      // types.
      if (pinCategory(pin, &category) && category == PIN_CATEGORY_PREVIEW) {
        rank = 0;
      } else if (category == PIN_CATEGORY_CAPTURE) {
        rank = 1;
      } else if (offersVideo(pin)) {
        rank = 2;
      }
    }
    // The first pin of each rank keeps the reference from Next; the others are released here. With
    // a capture pin listed before a preview pin, chosen[1] and chosen[0] are both filled, and the
    // loop below returns the preview pin and releases the capture pin.
    if (rank >= 0 && chosen[rank] == nullptr) {
      chosen[rank] = pin;
    } else {
      pin->Release();
    }
    pin = nullptr;
  }
  pins->Release();
  IPin* best = nullptr;
  for (IPin*& candidate : chosen) {
    if (candidate == nullptr) continue;
    if (best == nullptr) {
      best = candidate;
    } else {
      candidate->Release();
    }
  }
  return best;
}

}  // namespace

CameraPreviewGraph::CameraPreviewGraph() = default;

CameraPreviewGraph::~CameraPreviewGraph() { stop(); }

HRESULT CameraPreviewGraph::start(IBaseFilter* source, video::SafeDib& target) {
  if (source == nullptr) return E_POINTER;
  // Runs after the null check, so a call with a null source leaves a running preview as it is.
  stop();
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&graph_));
  if (FAILED(hr)) {
    graph_ = nullptr;
    return hr;
  }
  renderer_ = new (std::nothrow) CTextureRenderer(&target);
  if (renderer_ == nullptr) {
    stop();
    return E_OUTOFMEMORY;
  }
  // This reference is the member's own, given back at the end of stop(), apart from any the graph
  // takes.
  renderer_->AddRef();
  hr = graph_->AddFilter(source, L"Video Capture");
  if (FAILED(hr)) {
    stop();
    return hr;
  }
  // Set only once the graph has accepted the filter, so stop() does not try to remove a source
  // that was not added.
  source_ = source;
  source_->AddRef();
  hr = graph_->AddFilter(renderer_, L"Texture Renderer");
  if (SUCCEEDED(hr)) {
    IPin* output = pickOutputPin(source);
    if (output == nullptr) {
      hr = VFW_E_NOT_FOUND;
    } else {
      // The graph may put a converter between them when the camera has no YUY2 of its own.
      hr = graph_->Connect(output, renderer_->InputPin());
      output->Release();
    }
  }
  if (SUCCEEDED(hr)) hr = graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_));
  if (SUCCEEDED(hr)) hr = control_->Run();
  // Shared exit for a failure in adding the renderer, picking a pin, connecting or running; hr
  // keeps the first error because each step is skipped after a failure.
  if (FAILED(hr)) {
    stop();
    return hr;
  }
  running_ = true;
  return S_OK;
}

void CameraPreviewGraph::stop() {
  running_ = false;
  if (control_ != nullptr) {
    control_->Stop();
    OAFilterState state;
    // Stop may return before the filters have finished changing state, so this waits for them, for
    // at most kStopWaitMs. The result is not used: the teardown goes on after a timeout too.
    control_->GetState(kStopWaitMs, &state);
    control_->Release();
    control_ = nullptr;
  }
  // Whatever the graph did, the target hears of no frame from now on.
  if (renderer_ != nullptr) renderer_->Detach();
  if (graph_ != nullptr) {
    // The filters leave the graph while source_ and renderer_ still hold references, so both
    // pointers are valid here whatever the graph releases.
    if (source_ != nullptr) graph_->RemoveFilter(source_);
    if (renderer_ != nullptr) graph_->RemoveFilter(renderer_);
    graph_->Release();
    graph_ = nullptr;
  }
  if (source_ != nullptr) {
    source_->Release();
    source_ = nullptr;
  }
  if (renderer_ != nullptr) {
    renderer_->Release();
    renderer_ = nullptr;
  }
}

}  // namespace quillora::directshow
