// The side view's pictures as PNG files through GDI+ (a running GdiplusSession is
// needed), and the "No Image" placeholder drawn with GDI.
#pragma once

#include "main/qm8_report/stages/ReportDevice.h"

namespace main::qm8_report {

class ReportPicturesPng : public ReportPictures {
 public:
  static constexpr int kNoImageWidth = 199;
  static constexpr int kNoImageHeight = 49;

  void savePicture(const CString& path, int32_t width, int32_t height, const uint32_t* bottomUp) override;
  void saveNoImage(const CString& path) override;
};

}  // namespace main::qm8_report
