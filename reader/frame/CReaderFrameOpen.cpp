// Opening a document in the frame and the view state kept for each file.
#include <objbase.h>
#include <objidl.h>
#include <shlguid.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstring>

#include "classlib/wnd/CWinApp.h"
#include "platform/Log.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/frame/CReaderFrame.h"
#include "reader/frame/FrameRenderer.h"
#include "reader/frame/ReaderCover.h"
#include "reader/model/ViewState.h"

namespace reader {

namespace {

bool isShortcut(const std::wstring& path) {
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos || dot == 0) return false;
  return lowerCasePath(path.c_str() + dot) == CString(L".lnk");
}

constexpr uint32_t kPanelBits = 0x700;  // left, right, pinned
constexpr uint32_t kPanelWidthBits = 0xFFF000;
constexpr uint32_t kRowsBits = 0xF000000;

// Words 3 to 5 hold floats by their bits.
float floatOfBits(uint32_t bits) {
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
uint32_t bitsOfFloat(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

bool CReaderFrame::resolveShortcut(const std::wstring& path, std::wstring* target) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  bool resolved = false;
  IShellLinkW* link = nullptr;
  IPersistFile* file = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    quillora::logError(QX_HERE, "Reader", "OpenFile - CoCreateInstance error");
  } else if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    quillora::logError(QX_HERE, "Reader", "OpenFile - IID_IPersistFile error");
  } else if (FAILED(file->Load(path.c_str(), STGM_READ))) {
    quillora::logError(QX_HERE, "Reader", "OpenFile - Load lnk error");
  } else {
    wchar_t buffer[MAX_PATH] = {};
    // A shortcut without a file target (or a failing one) is broken too.
    if (SUCCEEDED(link->GetPath(buffer, MAX_PATH, nullptr, SLGP_UNCPRIORITY)) && buffer[0]) {
      *target = buffer;
      resolved = true;
    } else {
      quillora::logError(QX_HERE, "Reader", "OpenFile - Load lnk error");
    }
  }
  if (file) file->Release();
  if (link) link->Release();
  if (SUCCEEDED(com)) CoUninitialize();
  return resolved;
}

int CReaderFrame::OpenFile(const wchar_t* path) {
  if (pageView_.hasUnsavedChanges() &&
      AfxMessageBox(platform_windows::GetText(L"Reader", L"IDS_RD_CHECK_OPEN"), MB_YESNO | MB_ICONQUESTION) == IDNO) {
    return 0;
  }
  std::wstring wanted = path ? path : L"";
  if (isShortcut(wanted)) {
    std::wstring target;
    if (!resolveShortcut(wanted, &target)) {
      startPage_ = 1;
      RecalcLayout();
      return 0;
    }
    wanted = target;
  }
  std::unique_ptr<ReaderDocument> document = parts_.documents->open(wanted);
  if (!document) {
    startPage_ = 1;
    RecalcLayout();
    quillora::logError(QX_HERE, "Reader", "Can not open the file");
    AfxMessageBox(platform_windows::GetText(L"Reader", L"IDS_RD_OPEN_FAILED"), MB_OK);
    return 0;
  }
  // The old document's state is stored under its own path, before anything changes.
  if (document_ || !documentPath_.IsEmpty()) saveViewState();

  // The worker lets go of the old document before it is closed, and nothing drawn from
  // it reaches the cache afterwards.
  std::unique_ptr<ReaderDocument> old;
  const CString newPath(wanted.c_str());
  scheduler_->switchDocument([&] {
    old = std::move(document_);
    document_ = std::move(document);
    renderer_->setDocument(document_.get(), lowerCasePath(newPath.GetString()));
  });
  old.reset();

  documentPath_ = newPath;
  pageSizes_ = document_->pages;
  startPage_ = 0;

  model::StateWords words = {model::kDefaultFlags, model::kDefaultColourWord, model::kDefaultPageWord, 0, 0, 0, 0, 0};
  if (parts_.recentFiles) {
    model::StateWordTargets targets;
    for (size_t i = 0; i < words.size(); ++i) targets[i] = &words[i];
    parts_.recentFiles->getReaderFileState(documentPath_, targets);
  }
  restoreViewState(words);
  std::vector<model::PageSize> sizes;
  sizes.reserve(pageSizes_.size());
  for (const PdfPageSize& page : pageSizes_) sizes.push_back(model::PageSize{page.width, page.height});
  model::ReaderViewState view;
  view.flags = stateWords_[0];
  view.colourWord = stateWords_[1];
  view.pageWord = stateWords_[2];
  view.anchorX = floatOfBits(stateWords_[3]);
  view.anchorY = floatOfBits(stateWords_[4]);
  view.zoom = floatOfBits(stateWords_[5]);
  pageView_.showDocument(sizes, view);
  if (m_hWnd) SetDocumentPath(documentPath_);
  RecalcLayout();
  if (m_hWnd) pageView_.Invalidate();
  return 1;
}

void CReaderFrame::restoreViewState(const model::StateWords& stored) {
  model::StateWords words = stored;
  // A page beyond the document (a damaged text, or one of a file that has changed)
  // opens the last page.
  const uint32_t pages = static_cast<uint32_t>(pageSizes_.size());
  const uint32_t page = words[2] & 0xFFF;
  if (pages && page >= pages) words[2] = (words[2] & ~0xFFFu) | std::min<uint32_t>(pages - 1, 0xFFF);
  stateWords_ = words;

  const uint32_t flags = words[0];
  if (flags & 0x400) {
    if (flags & 0x100) {
      dockPanel(false);
    } else if (flags & 0x200) {
      dockPanel(true);
    } else {
      hidePanels();
    }
    pinned_ = 1;
  } else {
    if (flags & 0x100) {
      floatPanel(false);
    } else if (flags & 0x200) {
      floatPanel(true);
    } else {
      hidePanels();
    }
    pinned_ = 0;
  }
  setEmphasisLevel(static_cast<int32_t>(words[1] >> 28) - 7);
  RECT client = {0, 0, 0, 0};
  if (m_hWnd) GetClientRect(&client);
  pageView_.setPanelWidth(static_cast<int32_t>((flags >> 12) & 0xFFF) + 120, client.right);
  // Four bits hold up to 16; the menu offers 1 to 10.
  const int32_t rows = std::min<int32_t>(static_cast<int32_t>((flags >> 24) & 0xF) + 1, 10);
  if (rows != pageView_.rows) {
    pageView_.rows = rows;
    if (pageView_.notify) pageView_.notify->requestRedraw();
  }

  if (words[7] != 0 && m_hWnd) {
    WINDOWPLACEMENT placement = {sizeof placement};
    GetWindowPlacement(m_hWnd, &placement);
    RECT r;
    r.left = static_cast<int16_t>(words[6] & 0xFFFF);
    r.top = static_cast<int16_t>(words[6] >> 16);
    r.right = r.left + static_cast<int16_t>(words[7] & 0xFFFF);
    r.bottom = r.top + static_cast<int16_t>(words[7] >> 16);
    if (r.left < r.right && r.top < r.bottom) {
      placement.rcNormalPosition = r;
      SetWindowPlacement(m_hWnd, &placement);
    }
    // The next DPI check only records the monitor's DPI: the stored rectangle is already
    // in its pixels.
    windowDpiX_ = 0;
    windowDpiY_ = 0;
  }
}

void CReaderFrame::saveViewState() {
  scheduler_->clear();
  if (documentPath_.IsEmpty()) return;
  model::StateWords words = stateWords_;
  // Where the reader is now and how it shows the pages: the page view's bits and words.
  if (pageView_.hasDocument()) {
    model::ReaderViewState view{words[0], words[1], words[2], floatOfBits(words[3]), floatOfBits(words[4]),
                                floatOfBits(words[5])};
    pageView_.getViewState(view);
    words[0] = view.flags;
    words[1] = view.colourWord;
    words[2] = view.pageWord;
    words[3] = bitsOfFloat(view.anchorX);
    words[4] = bitsOfFloat(view.anchorY);
    words[5] = bitsOfFloat(view.zoom);
  }
  uint32_t& flags = words[0];
  flags &= ~(kPanelBits | kPanelWidthBits | kRowsBits);
  flags |= (static_cast<uint32_t>(pageView_.panelWidth - 120) & 0xFFF) << 12;
  flags |= (static_cast<uint32_t>(pageView_.rows - 1) & 0xF) << 24;
  if (pinned_) flags |= 0x400;
  if (panelShownOn(true)) {
    flags |= 0x200;
  } else if (panelShownOn(false)) {
    flags |= 0x100;
  }
  words[1] = (words[1] & 0x0FFFFFFFu) | (static_cast<uint32_t>(emphasisLevel() + 7) & 0xF) << 28;
  // Pages past the 12 bits reopen at the last storable page rather than a wrong early one.
  if (pageSizes_.size() > model::kLastStorablePage && (words[2] & 0xFFF) >= model::kLastStorablePage) {
    words[2] |= 0xFFF;
  }
  if (m_hWnd) {
    WINDOWPLACEMENT placement = {sizeof placement};
    GetWindowPlacement(m_hWnd, &placement);
    const RECT& r = placement.rcNormalPosition;
    words[6] = (static_cast<uint32_t>(r.top) << 16) | (static_cast<uint32_t>(r.left) & 0xFFFF);
    words[7] = (static_cast<uint32_t>(r.bottom - r.top) << 16) | (static_cast<uint32_t>(r.right - r.left) & 0xFFFF);
  }
  stateWords_ = words;
  // The store leaves out the board's hand-over file itself.
  if (parts_.recentFiles) parts_.recentFiles->addReaderRecent(documentPath_, words);
}

}  // namespace reader
