// The software road's encoder factories, registered in this process only, where the sink
// writer's MFTEnumEx(SYNCMFT | LOCALMFT) finds them: video RGB32 -> H.264 as
// "RecordVideoClassFactory", sound Float -> AAC as "RecordAudioClassFactory".
#pragma once

#include <memory>

#include "platform_windows/mp4record/EncoderCatalog.h"
#include "platform_windows/mp4record/RecordClassFactory.h"

namespace quillora::record {

inline constexpr const wchar_t* kVideoFactoryName = L"RecordVideoClassFactory";
inline constexpr const wchar_t* kAudioFactoryName = L"RecordAudioClassFactory";

// Makes the factory and registers it; *factory holds the caller's reference, or null with
// the failure (nothing left registered).
HRESULT registerVideoFactory(std::shared_ptr<EncoderCatalog> catalog, UINT32 quality, RecordClassFactory** factory);
HRESULT registerAudioFactory(std::shared_ptr<EncoderCatalog> catalog, RecordClassFactory** factory);

// Unregisters a factory these registered and releases the caller's reference; factory is
// null afterwards, and a null one is left alone: Wine's MFTUnregisterLocal faults on a
// factory it no longer holds, so each is unregistered once.
HRESULT unregisterFactory(RecordClassFactory*& factory);

}  // namespace quillora::record
