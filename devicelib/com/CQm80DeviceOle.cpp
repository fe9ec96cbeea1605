// The control's OLE side: persistence of its extent and caches, the design-time box, its
// window, and the container interfaces with the class library's plain defaults.
#include <cstring>

#include "devicelib/com/CMvtdQm80Module.h"
#include "devicelib/com/CQm80Device.h"
#include "devicelib/com/ComClassTable.h"
#include "devicelib/com/ComEnum.h"
#include "devicelib/com/ComTypeInfo.h"

namespace qm8_hid_library {

namespace {

// DrawBox both measures and draws this text, so the picture's position follows its length.
constexpr wchar_t kCaption[] = L"Qm80-Device";
constexpr wchar_t kWindowClass[] = L"MvtdQm80DeviceControl";
// Save creates the stream under this name and Load opens it by the same name, so changing it would
// leave already stored controls unreadable.
constexpr wchar_t kContents[] = L"Contents";
constexpr int kBitmapResource = 102;

// Stores the value low byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02
// 01. GetU32 is its exact inverse.
void PutU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* at) {
  // Each byte is widened to unsigned before the shift. Shifted as a plain int, a top byte of 0x80
  // or more would run into the sign bit.
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

}  // namespace

// ---- persistence ----

HRESULT CQm80Device::WriteState(IStream* stream) {
  if (!stream) return E_POINTER;
  // The record is five 32-bit fields at offsets 0, 4, 8, 12 and 16, so kPersistBytes has to be at
  // least 20. ReadState uses the same offsets; a change here must be made there too, with a new
  // kPersistVersion so that old records are refused.
  uint8_t bytes[kPersistBytes];
  PutU32(bytes, kPersistVersion);
  PutU32(bytes + 4, static_cast<uint32_t>(extent_.cx));
  PutU32(bytes + 8, static_cast<uint32_t>(extent_.cy));
  PutU32(bytes + 12, expirationCache_);
  PutU32(bytes + 16, maskCache_);
  ULONG written = 0;
  HRESULT result = stream->Write(bytes, sizeof(bytes), &written);
  if (FAILED(result)) return result;
  // A stream may report success and still take fewer bytes, so the count is checked as well as the
  // result.
  return written == sizeof(bytes) ? S_OK : STG_E_WRITEFAULT;
}

HRESULT CQm80Device::ReadState(IStream* stream) {
  if (!stream) return E_POINTER;
  // The record goes into a local buffer first, so the members keep their old values unless the
  // whole record is accepted.
  uint8_t bytes[kPersistBytes];
  ULONG read = 0;
  HRESULT result = stream->Read(bytes, sizeof(bytes), &read);
  if (FAILED(result)) return result;
  // Nothing is taken from a short or foreign record.
  if (read != sizeof(bytes) || GetU32(bytes) != kPersistVersion) return E_FAIL;
  // The extent travels as unsigned bits and is cast back, so a negative value survives: -1 is
  // stored as FF FF FF FF and reads back as -1.
  extent_.cx = static_cast<LONG>(GetU32(bytes + 4));
  extent_.cy = static_cast<LONG>(GetU32(bytes + 8));
  expirationCache_ = GetU32(bytes + 12);
  maskCache_ = GetU32(bytes + 16);
  // The members now match what is stored, so there is nothing left to save.
  dirty_ = false;
  return S_OK;
}

HRESULT CQm80Device::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_Qm80Device;
  return S_OK;
}

// S_FALSE is also a success code, so callers have to compare with S_OK instead of using SUCCEEDED.
HRESULT CQm80Device::IsDirty() { return dirty_ ? S_OK : S_FALSE; }
HRESULT CQm80Device::Load(LPSTREAM stream) { return ReadState(stream); }

HRESULT CQm80Device::Save(LPSTREAM stream, BOOL clearDirty) {
  HRESULT result = WriteState(stream);
  // The flag survives a failed write, and also a save where the caller asked not to clear it, as
  // when writing a copy.
  if (SUCCEEDED(result) && clearDirty) dirty_ = false;
  return result;
}

HRESULT CQm80Device::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  // The record has a fixed length, so the upper bound is also the exact size.
  size->QuadPart = kPersistBytes;
  return S_OK;
}

HRESULT CQm80Device::InitNew() { return S_OK; }
HRESULT CQm80Device::InitNew(IStorage*) { return S_OK; }

HRESULT CQm80Device::Load(IStorage* storage) {
  if (!storage) return E_POINTER;
  IStream* stream = nullptr;
  // Structured storage requires exclusive sharing for streams opened inside a storage.
  HRESULT result = storage->OpenStream(kContents, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
  if (FAILED(result)) return result;
  result = ReadState(stream);
  // The stream is released whether or not the record was accepted; the result of ReadState is what
  // the caller gets.
  stream->Release();
  return result;
}

HRESULT CQm80Device::Save(IStorage* storage, BOOL) {
  if (!storage) return E_POINTER;
  IStream* stream = nullptr;
  // STGM_CREATE replaces a stream of this name left by an earlier save, so repeated saves to one
  // storage work.
  HRESULT result = storage->CreateStream(kContents, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
  if (FAILED(result)) return result;
  result = WriteState(stream);
  stream->Release();
  return result;
}

HRESULT CQm80Device::SaveCompleted(IStorage*) { return S_OK; }
HRESULT CQm80Device::HandsOffStorage() { return S_OK; }

// ---- drawing and the window ----

void CQm80Device::DrawBox(HDC dc, const RECT& bounds) {
  // The font and background mode set below belong to the caller's DC, so its state is saved here
  // and restored at the end.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
  FillRect(dc, &bounds, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HFONT font = CreateFontW(16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
  // Without the font the caption is drawn in whatever font the DC already has. The selection has
  // to come before the measurement, or the width would belong to another font.
  if (font) SelectObject(dc, font);
  SIZE caption{};
  GetTextExtentPoint32W(dc, kCaption, static_cast<int>(wcslen(kCaption)), &caption);
  const int centreX = (bounds.left + bounds.right) / 2;
  const int centreY = (bounds.top + bounds.bottom) / 2;
  HBITMAP picture = LoadBitmapW(CMvtdQm80Module::Get().Instance(), MAKEINTRESOURCEW(kBitmapResource));
  // A missing bitmap is not an error: the box is then drawn with its frame and caption only.
  if (picture) {
    HDC source = CreateCompatibleDC(dc);
    if (source) {
      HGDIOBJ old = SelectObject(source, picture);
      // The picture sits just left of the caption. With bounds 0,0,200,100 and a caption 80 wide,
      // the centre is 100,50 and the 16 by 16 picture lands at x = 100 - 40 - 12 = 48, y = 42.
      BitBlt(dc, centreX - caption.cx / 2 - 12, centreY - 8, 16, 16, source, 0, 0, SRCCOPY);
      // The bitmap has to leave the memory DC before it is deleted, because GDI does not delete a
      // bitmap that is still selected.
      SelectObject(source, old);
      DeleteDC(source);
    }
    DeleteObject(picture);
  }
  // DrawEdge takes a rectangle it may modify, so it gets a copy of the const bounds.
  RECT edge = bounds;
  DrawEdge(dc, &edge, EDGE_BUMP, BF_RECT);
  SetBkMode(dc, TRANSPARENT);
  RECT text = bounds;
  // Moving the left edge by 16 shifts the centred caption right by 8, clear of the picture. In the
  // example above the text starts at 108 - 40 = 68, and the picture ends at 64.
  text.left += 16;
  DrawTextW(dc, kCaption, -1, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  // This also takes the font out of the DC, which must happen before the font is deleted below.
  RestoreDC(dc, saved);
  SelectClipRgn(dc, nullptr);
  if (font) DeleteObject(font);
}

// Serves containers that draw the control themselves. The index, target device, window bounds and
// the continue callback are ignored, since the box is drawn in one go.
HRESULT CQm80Device::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC drawDc, LPCRECTL bounds, LPCRECTL,
                          BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
  if (aspect != DVASPECT_CONTENT && aspect != DVASPECT_OPAQUE) return DV_E_DVASPECT;
  if (!drawDc) return E_INVALIDARG;
  RECT rect;
  // The container's rectangle comes first. Without one the control's own client area is used, and
  // with neither there is no size to draw to.
  if (bounds) {
    rect = {bounds->left, bounds->top, bounds->right, bounds->bottom};
  } else if (window_) {
    GetClientRect(window_, &rect);
  } else {
    return E_INVALIDARG;
  }
  DrawBox(drawDc, rect);
  return S_OK;
}

// Connects window messages to the control object through the window's user data. Messages that
// find no object there, or are not handled here, go to DefWindowProcW.
LRESULT CALLBACK CQm80Device::ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The object pointer given to CreateWindowExW arrives with this message. It is stored and the
  // message still goes on to the default procedure, whose result lets creation continue.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<CQm80Device*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_PAINT && self) {
    PAINTSTRUCT paint;
    // BeginPaint validates the update region; without it Windows would keep sending WM_PAINT.
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client;
    GetClientRect(hwnd, &client);
    self->DrawBox(dc, client);
    EndPaint(hwnd, &paint);
    return 0;
  }
  // Here the caller supplies the DC in wParam, so there is no BeginPaint and the DC is not
  // released.
  if (message == WM_PRINTCLIENT && self) {
    RECT client;
    GetClientRect(hwnd, &client);
    self->DrawBox(reinterpret_cast<HDC>(wParam), client);
    return 0;
  }
  // Nonzero tells Windows the background is done. DrawBox fills the whole client area with white
  // anyway, so erasing first would only add flicker.
  if (message == WM_ERASEBKGND) return 1;
  // Also covers a window destroyed from outside, for instance along with its parent: both links
  // are cut, so the object does not keep a dead handle.
  if (message == WM_NCDESTROY && self) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (self->window_ == hwnd) self->window_ = nullptr;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HRESULT CQm80Device::CreateControlWindow(HWND parent, const RECT& rect) {
  // The control has at most one window. A second request moves the existing one and leaves its
  // parent as it was.
  if (window_) {
    MoveWindow(window_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    return S_OK;
  }
  HINSTANCE instance = CMvtdQm80Module::Get().Instance();
  // Falls back to the module of the running executable when the library's own instance handle is
  // not set.
  if (!instance) instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &CQm80Device::ControlWindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.lpszClassName = kWindowClass;
  // The class stays registered after the first control, so for later ones "already exists" counts
  // as success.
  if (!RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return E_FAIL;
  // Passing this as the last argument is what gives ControlWindowProc its object. The rectangle is
  // converted to position and size: 10,20,110,70 gives a window of 100 by 50 at 10,20.
  window_ =
      CreateWindowExW(0, kWindowClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect.left,
                      rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, instance, this);
  return window_ ? S_OK : E_FAIL;
}

// ---- IOleObject ----

HRESULT CQm80Device::SetClientSite(IOleClientSite* site) {
  // The new site is referenced before the old one is released, so setting the same site again
  // cannot drop its last reference in between. Null just lets go of the current site.
  if (site) site->AddRef();
  if (site_) site_->Release();
  site_ = site;
  return S_OK;
}

HRESULT CQm80Device::GetClientSite(IOleClientSite** site) {
  if (!site) return E_POINTER;
  *site = site_;
  // The caller gets a reference of its own to release. With no site set the answer is null and
  // still S_OK.
  if (site_) site_->AddRef();
  return S_OK;
}

HRESULT CQm80Device::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

HRESULT CQm80Device::Close(DWORD) {
  // The window goes first, so sinks told about the close find the control already deactivated.
  InPlaceDeactivate();
  if (adviseHolder_) adviseHolder_->SendOnClose();
  return S_OK;
}

HRESULT CQm80Device::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }
HRESULT CQm80Device::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  // Outputs are nulled even on failure, as COM expects, so a caller does not release a stray
  // pointer.
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}
HRESULT CQm80Device::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }
HRESULT CQm80Device::GetClipboardData(DWORD, IDataObject** data) {
  if (data) *data = nullptr;
  return E_NOTIMPL;
}

// The show and activate verbs share one path: show an existing window, otherwise ask the site for
// permission, parent and position, then create the window. The message and index are ignored.
HRESULT CQm80Device::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect) {
  switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE: {
      // This is also how a window hidden by OLEIVERB_HIDE comes back; the site is not asked again.
      if (window_) {
        ShowWindow(window_, SW_SHOW);
        return S_OK;
      }
      // The site passed with the call takes precedence over the stored one, for this call only.
      IOleClientSite* from = site ? site : site_;
      IOleInPlaceSite* inPlace = nullptr;
      if (from) from->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace));
      // A starting value only, since GetWindowContext below may overwrite it. If neither source
      // gives a rectangle, the window is created with zero size until SetObjectRects or another
      // move resizes it.
      RECT position = rect ? *rect : RECT{0, 0, 0, 0};
      HWND owner = parent;
      if (inPlace) {
        // Compared with S_OK because a site refuses with S_FALSE, which SUCCEEDED would accept.
        if (inPlace->CanInPlaceActivate() != S_OK) {
          inPlace->Release();
          return E_FAIL;
        }
        inPlace->OnInPlaceActivate();
        HWND siteWindow = nullptr;
        // The site's window is preferred as parent; the one passed by the caller is the fallback.
        if (SUCCEEDED(inPlace->GetWindow(&siteWindow)) && siteWindow) owner = siteWindow;
        IOleInPlaceFrame* frame = nullptr;
        IOleInPlaceUIWindow* document = nullptr;
        RECT clip{};
        OLEINPLACEFRAMEINFO info = {};
        // The structure's size has to be filled in before the call.
        info.cb = sizeof(info);
        if (SUCCEEDED(inPlace->GetWindowContext(&frame, &document, &position, &clip, &info))) {
          // Only the position is wanted from this call, but the frame and document come back with
          // references that must be given up.
          if (frame) frame->Release();
          if (document) document->Release();
        }
      }
      // The control's window is a child window and cannot exist without a parent.
      if (!owner) {
        if (inPlace) inPlace->Release();
        return E_INVALIDARG;
      }
      HRESULT result = CreateControlWindow(owner, position);
      // InPlaceDeactivate reads this flag to decide whether the site has to be notified.
      if (SUCCEEDED(result)) inPlaceActive_ = true;
      if (inPlace) inPlace->Release();
      return result;
    }
    case OLEIVERB_HIDE:
      // The window is kept, so a later show verb can reuse it.
      if (window_) ShowWindow(window_, SW_HIDE);
      return S_OK;
    case OLEIVERB_DISCARDUNDOSTATE:
      return S_OK;
    default:
      // Negative numbers are OLE's predefined verbs, and those not handled above, such as
      // OLEIVERB_OPEN, are not implemented. An unknown verb of zero or more gets
      // OLEOBJ_S_INVALIDVERB, which is a success code.
      return verb < 0 ? E_NOTIMPL : OLEOBJ_S_INVALIDVERB;
  }
}

// The verbs come from the class's registry entries, so they exist only once the control is
// registered.
HRESULT CQm80Device::EnumVerbs(IEnumOLEVERB** verbs) { return OleRegEnumVerbs(CLSID_Qm80Device, verbs); }
HRESULT CQm80Device::Update() { return S_OK; }
HRESULT CQm80Device::IsUpToDate() { return S_OK; }

HRESULT CQm80Device::GetUserClassID(CLSID* clsid) { return GetClassID(clsid); }
HRESULT CQm80Device::GetUserType(DWORD form, LPOLESTR* type) { return OleRegGetUserType(CLSID_Qm80Device, form, type); }

HRESULT CQm80Device::SetExtent(DWORD aspect, SIZEL* size) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!size) return E_POINTER;
  // Only a real change marks the control as needing a save; containers may repeat the same size.
  if (size->cx != extent_.cx || size->cy != extent_.cy) dirty_ = true;
  extent_ = *size;
  return S_OK;
}

HRESULT CQm80Device::GetExtent(DWORD aspect, SIZEL* size) {
  if (aspect != DVASPECT_CONTENT) return E_FAIL;
  if (!size) return E_POINTER;
  *size = extent_;
  return S_OK;
}

HRESULT CQm80Device::Advise(IAdviseSink* sink, DWORD* connection) {
  // The holder is created on the first connection, so the other methods that use it must allow for
  // null.
  if (!adviseHolder_ && FAILED(CreateOleAdviseHolder(&adviseHolder_))) return E_OUTOFMEMORY;
  return adviseHolder_->Advise(sink, connection);
}

HRESULT CQm80Device::Unadvise(DWORD connection) {
  // Without a holder no connection was ever made, so no number can be valid.
  return adviseHolder_ ? adviseHolder_->Unadvise(connection) : OLE_E_NOCONNECTION;
}

HRESULT CQm80Device::EnumAdvise(IEnumSTATDATA** advise) {
  if (!advise) return E_POINTER;
  *advise = nullptr;
  return adviseHolder_ ? adviseHolder_->EnumAdvise(advise) : E_FAIL;
}

HRESULT CQm80Device::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = kControlMiscStatus;
  return S_OK;
}

HRESULT CQm80Device::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

// ---- IOleControl ----

HRESULT CQm80Device::GetControlInfo(CONTROLINFO* info) {
  if (!info) return E_POINTER;
  // A null table with zero entries tells the container there are no mnemonics to route here.
  info->hAccel = nullptr;
  info->cAccel = 0;
  info->dwFlags = 0;
  return S_OK;
}

HRESULT CQm80Device::OnMnemonic(MSG*) { return S_OK; }
HRESULT CQm80Device::OnAmbientPropertyChange(DISPID) { return S_OK; }

HRESULT CQm80Device::FreezeEvents(BOOL freeze) {
  // Freezes nest, and the count does not go below zero: freeze, freeze, thaw leaves 1, while a
  // thaw at 0 leaves 0.
  freezeEvents_ += freeze ? 1 : (freezeEvents_ > 0 ? -1 : 0);
  return S_OK;
}

// ---- in-place ----

HRESULT CQm80Device::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = window_;
  // Before activation the caller gets a null handle together with E_FAIL.
  return window_ ? S_OK : E_FAIL;
}

HRESULT CQm80Device::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
// S_FALSE means the key was not used, so the container goes on processing it.
HRESULT CQm80Device::TranslateAccelerator(LPMSG) { return S_FALSE; }
HRESULT CQm80Device::OnFrameWindowActivate(BOOL) { return S_OK; }
HRESULT CQm80Device::OnDocWindowActivate(BOOL) { return S_OK; }
HRESULT CQm80Device::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
HRESULT CQm80Device::EnableModeless(BOOL) { return S_OK; }

// Can be called repeatedly: without a window or the active flag it does nothing and succeeds.
// Close relies on this.
HRESULT CQm80Device::InPlaceDeactivate() {
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
  if (!inPlaceActive_) return S_OK;
  // Cleared before the site is called, so a site that calls back into this method does not get a
  // second notification.
  inPlaceActive_ = false;
  IOleInPlaceSite* inPlace = nullptr;
  if (site_ && SUCCEEDED(site_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)))) {
    inPlace->OnInPlaceDeactivate();
    inPlace->Release();
  }
  return S_OK;
}

HRESULT CQm80Device::UIDeactivate() { return S_OK; }

HRESULT CQm80Device::SetObjectRects(LPCRECT position, LPCRECT) {
  if (!position) return E_POINTER;
  // Without a window the call succeeds but the position is not remembered; activation asks for it
  // again. The clip rectangle is ignored.
  if (window_)
    MoveWindow(window_, position->left, position->top, position->right - position->left,
               position->bottom - position->top, TRUE);
  return S_OK;
}

HRESULT CQm80Device::ReactivateAndUndo() { return E_NOTIMPL; }
HRESULT CQm80Device::OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) { return S_FALSE; }
HRESULT CQm80Device::GetDropTarget(IDropTarget** target) {
  if (target) *target = nullptr;
  return E_NOTIMPL;
}

// ---- views ----

HRESULT CQm80Device::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors) {
  if (colors) *colors = nullptr;
  return E_NOTIMPL;
}
HRESULT CQm80Device::Freeze(DWORD, LONG, void*, DWORD*) { return E_NOTIMPL; }
HRESULT CQm80Device::Unfreeze(DWORD) { return E_NOTIMPL; }

HRESULT CQm80Device::SetAdvise(DWORD, DWORD, IAdviseSink* sink) {
  // Same order as in SetClientSite, for the same reason. There is one sink, so a new one replaces
  // the old and null removes it.
  if (sink) sink->AddRef();
  if (viewSink_) viewSink_->Release();
  viewSink_ = sink;
  return S_OK;
}

HRESULT CQm80Device::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
  // SetAdvise does not keep the aspects and flags it is given, so fixed values are reported here.
  // Each output is optional.
  if (aspects) *aspects = DVASPECT_CONTENT;
  if (flags) *flags = 0;
  if (sink) {
    *sink = viewSink_;
    if (viewSink_) viewSink_->AddRef();
  }
  return S_OK;
}

// Leads to the IOleObject version, so both interfaces report the same stored extent.
HRESULT CQm80Device::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) { return GetExtent(aspect, size); }
HRESULT CQm80Device::GetRect(DWORD, LPRECTL) { return E_NOTIMPL; }

// Solid and opaque hold because DrawBox fills its whole rectangle; drawing that leaves gaps would
// have to change this answer.
HRESULT CQm80Device::GetViewStatus(DWORD* status) {
  if (!status) return E_POINTER;
  *status = VIEWSTATUS_SOLIDBKGND | VIEWSTATUS_OPAQUE;
  return S_OK;
}

// PtInRect counts the left and top edges but not the right and bottom: for bounds 0,0,100,50 the
// point 99,10 is a hit and 100,10 is outside.
HRESULT CQm80Device::QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT location, LONG, DWORD* hit) {
  if (!hit || !bounds) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return E_FAIL;
  *hit = PtInRect(bounds, location) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
  return S_OK;
}

HRESULT CQm80Device::QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT location, LONG, DWORD* hit) {
  if (!hit || !bounds || !location) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return E_FAIL;
  // Needed by IntersectRect but not used. Rectangles that merely touch along an edge do not
  // overlap and count as outside.
  RECT overlap;
  *hit = IntersectRect(&overlap, bounds, location) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
  return S_OK;
}

HRESULT CQm80Device::GetNaturalExtent(DWORD aspect, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO* info, LPSIZEL size) {
  if (!info || !size) return E_POINTER;
  // Only the content mode is answered. The size comes from naturalExtent_, which SetExtent does
  // not touch.
  if (aspect != DVASPECT_CONTENT || info->dwExtentMode != DVEXTENT_CONTENT) return E_NOTIMPL;
  *size = naturalExtent_;
  return S_OK;
}

// ---- errors, connection points, pages ----

HRESULT CQm80Device::InterfaceSupportsErrorInfo(REFIID riid) {
  // S_FALSE for other interfaces tells the caller not to trust the thread's error object for them.
  return IsEqualIID(riid, IID_IQm80Device) ? S_OK : S_FALSE;
}

HRESULT CQm80Device::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (!points) return E_POINTER;
  *points = nullptr;
  // The points are members of the control, listed here in the order FindConnectionPoint searches
  // them. A new point has to be added to both lists.
  const std::vector<IConnectionPoint*> all = {&propertyNotify_, &dualEvents_, &dispatchEvents_};
  return ComEnum<IEnumConnectionPoints, IConnectionPoint*>::Create(IID_IEnumConnectionPoints, all, points);
}

HRESULT CQm80Device::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  for (CConnectionPoint* candidate : {&propertyNotify_, &dualEvents_, &dispatchEvents_}) {
    if (!IsEqualIID(riid, candidate->Iid())) continue;
    // The reference belongs to the caller, who releases it.
    candidate->AddRef();
    *point = candidate;
    return S_OK;
  }
  return CONNECT_E_NOCONNECTION;
}

HRESULT CQm80Device::GetPages(CAUUID* pages) {
  if (!pages) return E_POINTER;
  // An empty list with S_OK says that the control has no property pages.
  pages->cElems = 0;
  pages->pElems = nullptr;
  return S_OK;
}

// ---- quick activation ----

HRESULT CQm80Device::QuickActivate(QACONTAINER* container, QACONTROL* control) {
  // Does in one call what a container otherwise does in several: sets the site and view sink,
  // reads the status bits and connects the event sinks.
  if (!container || !control) return E_POINTER;
  // Both sizes are checked before any other field is touched, since a smaller structure might lack
  // the later ones.
  if (container->cbSize < sizeof(QACONTAINER) || control->cbSize < sizeof(QACONTROL)) return E_INVALIDARG;
  // A null site or sink leaves the current one in place, unlike a direct call to SetClientSite or
  // SetAdvise.
  if (container->pClientSite) SetClientSite(container->pClientSite);
  if (container->pAdviseSink) SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
  control->dwMiscStatus = kControlMiscStatus;
  GetViewStatus(&control->dwViewStatus);
  // Zeroed first, so a cookie reads 0 when the container supplies no sink for it.
  control->dwEventCookie = 0;
  control->dwPropNotifyCookie = 0;
  control->dwPointerActivationPolicy = 0;
  // The container's event sink is connected to the dispatch events, not the dual ones.
  if (container->pUnkEventSink) dispatchEvents_.Advise(container->pUnkEventSink, &control->dwEventCookie);
  if (container->pPropertyNotifySink)
    propertyNotify_.Advise(container->pPropertyNotifySink, &control->dwPropNotifyCookie);
  return S_OK;
}

// Goes through SetExtent, so a changed size marks the control dirty here too.
HRESULT CQm80Device::SetContentExtent(LPSIZEL size) { return SetExtent(DVASPECT_CONTENT, size); }
HRESULT CQm80Device::GetContentExtent(LPSIZEL size) { return GetExtent(DVASPECT_CONTENT, size); }

// ---- data object: no formats are offered ----

HRESULT CQm80Device::GetData(FORMATETC*, STGMEDIUM*) { return DV_E_FORMATETC; }
HRESULT CQm80Device::GetDataHere(FORMATETC*, STGMEDIUM*) { return DV_E_FORMATETC; }
HRESULT CQm80Device::QueryGetData(FORMATETC*) { return DV_E_FORMATETC; }
HRESULT CQm80Device::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
  // The caller may try to free the target device pointer, so it is nulled even though the call
  // fails.
  if (out) out->ptd = nullptr;
  return E_NOTIMPL;
}
HRESULT CQm80Device::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }
HRESULT CQm80Device::EnumFormatEtc(DWORD, IEnumFORMATETC** formats) {
  if (formats) *formats = nullptr;
  return E_NOTIMPL;
}
HRESULT CQm80Device::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT CQm80Device::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT CQm80Device::EnumDAdvise(IEnumSTATDATA** advise) {
  if (advise) *advise = nullptr;
  return OLE_E_ADVISENOTSUPPORTED;
}

// ---- class information ----

HRESULT CQm80Device::GetClassInfo(ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  // The description is looked up in the type library by class ID; the output is already null
  // should that fail.
  return LoadLibraryTypeInfo(CLSID_Qm80Device, info);
}

HRESULT CQm80Device::GetGUID(DWORD kind, GUID* guid) {
  if (!guid) return E_POINTER;
  // One kind is defined, the default event interface. Any other gets GUID_NULL and an error.
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
    *guid = GUID_NULL;
    return E_INVALIDARG;
  }
  *guid = DIID__IQm80DeviceEvents;
  return S_OK;
}

}  // namespace qm8_hid_library
