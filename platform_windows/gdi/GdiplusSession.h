// GDI+ for a scope: started when the object is made and shut down when it goes. A mode
// keeps one for its whole life, made on its UI thread before any picture is coded or
// drawn with GDI+, and destroyed after the last such use.
#pragma once

#include <cstdint>

namespace platform_windows {

class GdiplusSession {
 public:
  GdiplusSession();
  ~GdiplusSession();
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;

  bool ok() const { return status_ == 0; }
  // GDI+'s status of the start-up (0 = Ok).
  int status() const { return status_; }

 private:
  uintptr_t token_ = 0;  // GdiplusStartup's token; shut down only when the start succeeded
  int status_;
};

}  // namespace platform_windows
