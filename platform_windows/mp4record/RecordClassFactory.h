// The class factory a sink writer finds through the recorder's local encoder registration:
// it hands out the first encoder of its catalogue for its category and output type and,
// for video, sets it to quality-based rate control with the user's quality.
//
// Counted like any COM object: Media Foundation's registration holds a reference of its
// own, so the owner releases its reference after unregistering and the object goes with
// the last one.
#pragma once

#include <windows.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mftransform.h>

#include <memory>

#include "platform_windows/mp4record/EncoderCatalog.h"

namespace quillora::record {

class RecordClassFactory final : public IClassFactory {
 public:
  // A factory with one reference. quality: the profile's Record/Quality, passed to a video
  // encoder as it stands.
  RecordClassFactory(const MFT_REGISTER_TYPE_INFO& input, const MFT_REGISTER_TYPE_INFO& output,
                     std::shared_ptr<EncoderCatalog> catalog, UINT32 quality = 50);

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
  STDMETHODIMP LockServer(BOOL lock) override;

  const MFT_REGISTER_TYPE_INFO& input() const { return input_; }
  const MFT_REGISTER_TYPE_INFO& output() const { return output_; }
  bool isVideo() const { return isVideo_; }

  // The process-wide count LockServer changes.
  static LONG lockCount();

 private:
  ~RecordClassFactory() = default;

  LONG references_ = 1;
  MFT_REGISTER_TYPE_INFO input_;
  MFT_REGISTER_TYPE_INFO output_;
  bool isVideo_;
  std::shared_ptr<EncoderCatalog> catalog_;
  UINT32 quality_;
};

}  // namespace quillora::record
