// Covers drawn by the PDF engine on the calling thread, under the engine's own limits
// (memory cap, page-tree walk) and a time limit: a file that takes longer to draw is
// cancelled and shown as refused, so a hostile file named in the profile cannot hold the
// start page.
#pragma once

#include "reader/engine/PdfEngine.h"
#include "reader/startpage/CoverSource.h"

namespace reader::startpage {

class EngineCoverSource : public CoverSource {
 public:
  using EngineGetter = const PdfEngine* (*)();
  // engine: the bound table at the time of each call (null: refused).
  explicit EngineCoverSource(EngineGetter engine, uint32_t timeLimitMs = 2000)
      : engine_(engine), timeLimitMs_(timeLimitMs) {}

  CoverPicture cover(const std::wstring& path, int32_t width, int32_t height) override;

 private:
  EngineGetter engine_;
  uint32_t timeLimitMs_;
};

}  // namespace reader::startpage
