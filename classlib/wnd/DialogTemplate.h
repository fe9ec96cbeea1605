// A dialog template held as bytes of its own, taken only in the extended (DIALOGEX)
// form: version 1 and signature 0xFFFF, with its menu, class and title fields inside
// the bytes. Any other template is refused, never converted. Its header fields can be
// changed before the dialog is made (a frameless child copy, a frame without controls).
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

class DialogTemplate {
 public:
  DialogTemplate() = default;

  // Copies the RT_DIALOG resource of the module; FALSE (traced, empty) when it is
  // missing or not a DIALOGEX.
  BOOL load(HINSTANCE module, UINT id);
  // Copies a template from memory; FALSE (traced, empty) when it is not a DIALOGEX.
  BOOL assign(const void* data, size_t size);
  void clear() { bytes_.clear(); }

  bool empty() const { return bytes_.empty(); }
  size_t size() const { return bytes_.size(); }
  const BYTE* data() const { return bytes_.data(); }
  // The form CreateDialogIndirectParamW takes; null when empty.
  LPCDLGTEMPLATEW get() const { return empty() ? nullptr : reinterpret_cast<LPCDLGTEMPLATEW>(bytes_.data()); }

  // Header fields (0 when empty; setters do nothing when empty).
  DWORD style() const { return field32(kStyle); }
  void setStyle(DWORD style) { setField32(kStyle, style); }
  DWORD exStyle() const { return field32(kExStyle); }
  void setExStyle(DWORD style) { setField32(kExStyle, style); }
  WORD itemCount() const;
  void setItemCount(WORD count);
  // The window class the template names: null for the dialog class, an atom
  // (IS_INTRESOURCE) or a name inside the bytes.
  LPCWSTR className() const;

 private:
  static constexpr size_t kExStyle = 8;
  static constexpr size_t kStyle = 12;
  static constexpr size_t kItemCount = 16;
  static constexpr size_t kMenu = 26;  // the header's fixed part ends here

  DWORD field32(size_t offset) const;
  void setField32(size_t offset, DWORD value);

  std::vector<BYTE> bytes_;  // a whole DIALOGEX, or empty
};
