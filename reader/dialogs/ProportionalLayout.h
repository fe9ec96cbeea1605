// Keeps a dialog's controls where they were as fractions of its client area: each
// control's rectangle is recorded once (left / width, top / height, own width / width,
// own height / height) and put back at those fractions of every new client size,
// truncated to pixels, so the dialog scales as a whole with its framed dialog.
#pragma once

#include <windows.h>

#include <vector>

namespace reader {

class ProportionalLayout {
 public:
  struct Fractions {
    float left, top, width, height;
  };

  // Records the controls with those ids of dialog at its present client size; ids
  // without a control are left out.
  void record(HWND dialog, const int* ids, size_t count);
  // Moves every recorded control to its fractions of cx x cy (no activation).
  void apply(HWND dialog, int cx, int cy) const;

  // The recorded fractions of a control, null when it was not recorded.
  const Fractions* fractionsOf(int id) const;

 private:
  struct Entry {
    int id;
    Fractions fractions;
  };
  std::vector<Entry> entries_;
};

}  // namespace reader
