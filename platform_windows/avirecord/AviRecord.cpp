/*
 * Assembles a DirectShow capture graph, runs it and takes it apart again. A start creates, adds
 * and joins the filters step by step, and a failure on the way ends in the same stop-and-release
 * sequence that a normal stop uses, which leaves the pointers null and the object ready for
 * another start. The screen source's pin does the timekeeping: it is handed a start tick and a
 * frequency, and its elapsed ticks feed both the state word and the restart after a pause. COM is
 * entered in start and left on release, so both belong on one thread.
 */
#include "platform_windows/avirecord/AviRecord.h"

#include <uuids.h>

#include <string>

#include "platform_windows/avirecord/FilterLookup.h"
#include "platform_windows/avirecord/ScreenSource.h"
#include "platform_windows/avirecord/SoundSource.h"
#include "platform_windows/directshow/AviMux.h"
#include "platform_windows/directshow/FileWriter.h"
#include "platform_windows/directshow/GraphState.h"

namespace quillora::record {
namespace {

// Takes the pointer by reference and clears it, so a repeated releaseAll, as when the destructor
// follows stop, finds only nulls.
template <typename T>
void release(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

int64_t counterNow() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

bool fileExists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// A running source is paused before the graph stops: its pause returns when no frame of
// it is on its way, so no filter below is stopped under one, in whatever order the
// graph stops them.
void pauseIfRunning(IBaseFilter* source) {
  FILTER_STATE state = State_Stopped;
  if (source != nullptr && SUCCEEDED(source->GetState(0, &state)) && state == State_Running) source->Pause();
}

}  // namespace

CAviRecord::CAviRecord(HWND owner, int selectedAudio) : owner_(owner), selectedAudio_(selectedAudio) {}

CAviRecord::~CAviRecord() {
  stop();
  releaseAll();
}

HRESULT CAviRecord::connect(IBaseFilter* from, IBaseFilter* to) {
  IPin* out = nullptr;
  IPin* in = nullptr;
  HRESULT hr = findUnconnectedPin(PINDIR_OUTPUT, from, &out);
  if (SUCCEEDED(hr)) hr = findUnconnectedPin(PINDIR_INPUT, to, &in);
  // Connect, unlike ConnectDirect, may put further filters between the two pins when they share no
  // media type.
  if (SUCCEEDED(hr)) hr = out == nullptr || in == nullptr ? VFW_E_NOT_FOUND : graph_->Connect(out, in);
  release(out);
  release(in);
  return hr;
}

BOOL CAviRecord::start(const wchar_t* path, int left, int top, int w, int h, const wchar_t* codecName, SIZE output) {
  if (state_ != 0 || graph_ != nullptr) {
    lastResult_ = E_UNEXPECTED;  // a recording runs: it is left alone
    return FALSE;
  }
  lastResult_ = S_OK;
  comInitialized_ = false;
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (SUCCEEDED(hr)) {
    // S_FALSE (already initialized) lands here too and needs its CoUninitialize.
    // RPC_E_CHANGED_MODE does not: COM is usable on the thread, but this call added nothing to
    // undo.
    comInitialized_ = true;
  } else if (hr != RPC_E_CHANGED_MODE) {
    return fail(hr);
  }
  if (path == nullptr || *path == L'\0' || codecName == nullptr) return fail(E_INVALIDARG);
  // A start that fails removes the file only when it made it.
  const bool existed = fileExists(path);
  auto failAndClean = [&](HRESULT why) {
    // Comes before the deletion because it stops the graph and drops the writer; a file still held
    // open could refuse to go.
    fail(why);
    if (!existed && fileExists(path)) DeleteFileW(path);
    return FALSE;
  };

  hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                        reinterpret_cast<void**>(&graph_));
  if (FAILED(hr)) return failAndClean(hr);

  HRESULT made = S_OK;
  screen_ = CScreenSource::create(&made, owner_, left, top, w, h, output);
  if (FAILED(made)) return failAndClean(made);
  if (FAILED(hr = graph_->AddFilter(screen_, L"ScreenSource"))) return failAndClean(hr);

  mux_ = directshow::CAviMux::create();
  if (FAILED(hr = graph_->AddFilter(mux_, L"AviMux"))) return failAndClean(hr);

  hr = findFilterByFriendlyName(CLSID_VideoCompressorCategory, codecName, &videoCodec_);
  // Only S_OK counts as found; any other success code is turned into a failure. The PCM lookup
  // further down is laxer and carries on without a codec.
  if (hr != S_OK) return failAndClean(FAILED(hr) ? hr : VFW_E_NOT_FOUND);
  const std::wstring codecFilterName = std::wstring(L"Codec_") + codecName;
  if (FAILED(hr = graph_->AddFilter(videoCodec_, codecFilterName.c_str()))) return failAndClean(hr);

  auto* writer = directshow::CFileWriter::create();
  // Stored before the first check, so a failing SetFileName still gets the writer released.
  writer_ = writer;
  if (FAILED(hr = writer->SetFileName(path, nullptr))) return failAndClean(hr);
  if (FAILED(hr = graph_->AddFilter(writer_, L"Writer"))) return failAndClean(hr);

  // Joined from the source down, since a compressor commonly settles its output type only once its
  // input type is agreed.
  if (FAILED(hr = connect(screen_, videoCodec_))) return failAndClean(hr);
  if (FAILED(hr = connect(videoCodec_, mux_))) return failAndClean(hr);
  if (FAILED(hr = connect(mux_, writer_))) return failAndClean(hr);

  if (selectedAudio_ == 0 || selectedAudio_ == 1) {
    sound_ = CDSSoundSource::create(&made, selectedAudio_ == 1, soundCapture_ ? soundCapture_() : makeWasapiCapture());
    if (FAILED(made)) return failAndClean(made);
    if (FAILED(hr = graph_->AddFilter(sound_, L"SoundSource"))) return failAndClean(hr);
    hr = findFilterByFriendlyName(CLSID_AudioCompressorCategory, L"PCM", &soundCodec_);
    if (FAILED(hr)) return failAndClean(hr);
    if (soundCodec_ != nullptr) {
      if (FAILED(hr = graph_->AddFilter(soundCodec_, L"SoundCodec"))) return failAndClean(hr);
      if (FAILED(hr = connect(sound_, soundCodec_))) return failAndClean(hr);
      if (FAILED(hr = connect(soundCodec_, mux_))) return failAndClean(hr);
    } else if (FAILED(hr = connect(sound_, mux_))) {
      // The source's output is PCM already: without the system's "PCM" compressor it goes
      // straight to the multiplexer.
      return failAndClean(hr);
    }
  }

  if (FAILED(hr = graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_)))) return failAndClean(hr);
  if (FAILED(hr = graph_->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events_)))) return failAndClean(hr);

  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  // Never below 1, because stateWord divides by it.
  qpcFrequency_ = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
  qpcStart_ = counterNow();
  // Set before Run, so the pin has its time origin when frames begin.
  screen_->setClock(qpcStart_, qpcFrequency_);

  hr = control_->Run();
  if (FAILED(hr)) return failAndClean(hr);
  pausedElapsed_ = 0;
  state_ = kRecording;
  return TRUE;
}

void CAviRecord::stopGraph() {
  if (control_ == nullptr) return;
  pauseIfRunning(screen_);
  pauseIfRunning(sound_);
  // The qualifier is needed: a bare stopGraph would find this member.
  directshow::stopGraph(control_);
}

BOOL CAviRecord::fail(HRESULT hr) {
  // A success code becomes E_FAIL, so a failed start never reports success.
  lastResult_ = FAILED(hr) ? hr : E_FAIL;
  stopGraph();
  releaseAll();
  return FALSE;
}

void CAviRecord::releaseAll() {
  release(control_);
  release(events_);
  // The graph goes first: it lets go of the filters it holds, and they of each other.
  release(graph_);
  release(screen_);
  release(sound_);
  release(videoCodec_);
  release(soundCodec_);
  release(mux_);
  release(writer_);
  // Comes last, as no COM object may be released after it.
  if (comInitialized_) CoUninitialize();
  comInitialized_ = false;
}

int64_t CAviRecord::pinElapsed() const { return screen_ != nullptr ? screen_->pin()->elapsed() : 0; }

uint32_t CAviRecord::framesDelivered() const { return screen_ != nullptr ? screen_->pin()->framesDelivered() : 0; }

void CAviRecord::pause() {
  if ((state_ & kRecording) == 0 || control_ == nullptr) return;
  control_->Pause();
  // Pause can return before the graph has settled, so the elapsed time is read after this wait.
  directshow::waitForGraphState(control_, State_Paused);
  state_ |= kPaused;
  pausedElapsed_ = pinElapsed();
}

void CAviRecord::resume() {
  if ((state_ & kPaused) == 0 || control_ == nullptr) return;
  control_->Run();
  // Shifts the origin past the pause: with 20,000,000 ticks recorded and the counter at
  // 95,000,000, it becomes 75,000,000.
  qpcStart_ = counterNow() - pausedElapsed_;
  if (screen_ != nullptr) screen_->setClock(qpcStart_, qpcFrequency_);
  state_ = kRecording;
}

DWORD CAviRecord::stateWord() {
  if (state_ < kRecording) return 0;
  // Paused, the pin delivers nothing, so its time stands still.
  pausedElapsed_ = pinElapsed();
  // At 10,000,000 ticks a second, 25,000,000 ticks give 2 whole seconds: 0x40000002 recording,
  // 0xC0000002 paused.
  return state_ | static_cast<DWORD>((pausedElapsed_ / qpcFrequency_) & 0xFFFFFF);
}

void CAviRecord::stop() {
  if ((state_ & (kRecording | kPaused)) == 0) return;
  state_ = 0;
  // Bounded: a filter that never settles does not hang the recorder; the file is
  // finished by the multiplexer's stop either way.
  stopGraph();
  releaseAll();
}

}  // namespace quillora::record
