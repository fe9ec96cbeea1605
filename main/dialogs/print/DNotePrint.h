// The print and export window ("Note Printing" / "Note Exporting") over a document view:
// the settings column (Print or Export As, copies, printer or format, paper or picture
// size, printer properties, paper auto rotation), the preview of the current page on the
// chosen paper, the strip of page thumbnails to tick and choose pages, and a bottom bar
// with Select All Pages, Select Only Current Page and the status line.
//
// The window holds its own locked edit channel of the note store and loads the note's
// pages through it, one request in flight at a time (PageLoader), reacting to the
// archive's changes. Print / Export As hands the ticked pages and the chosen output to
// the job (PrintStarter). The owner keeps the window as its one popup and may delete it;
// the window's close deletes the object. UI thread only.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "classlib/CString.h"
#include "main/dialogs/CommonDlg.h"
#include "main/dialogs/DialogOwner.h"
#include "main/dialogs/print/DeviceList.h"
#include "main/dialogs/print/ItemList.h"
#include "main/dialogs/print/PageLoader.h"
#include "main/dialogs/print/PrintButton.h"
#include "main/dialogs/print/PrintGeometry.h"
#include "main/dialogs/print/PrintStarter.h"
#include "main/dialogs/print/PrinterRecord.h"
#include "main/dialogs/print/ThumbnailView.h"
#include "platform/JObject.h"
#include "platform/Matrix23.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gui/CQuilloraWindow.h"
#include "platform_windows/gui/CxCheckButton.h"
#include "platform_windows/gui/CxComboEdit.h"
#include "platform_windows/gui/CxLinkButton.h"

namespace main {
namespace dialogs {

class DNotePrint : public platform_windows::CQuilloraWindow,
                   public CommonDlg,
                   public quillora::document::QuilloraArchive::Notify,
                   private PageLoader::Sender,
                   private ThumbnailStrip::Owner {
 public:
  static constexpr int32_t kKind = 11;
  static constexpr UINT kPrintCommand = 1;
  static constexpr UINT kSelectAllCommand = 3000;
  static constexpr UINT kSelectCurrentCommand = 3001;
  static constexpr UINT kDeviceCommand = 3002;
  static constexpr UINT kFormatCommand = 3003;
  static constexpr UINT kPropertiesCommand = 3004;
  static constexpr UINT kAutoRotationCommand = 3005;
  static constexpr UINT kCopiesCommand = 3006;
  static constexpr UINT kPrintPicture = 1097;
  static constexpr UINT kExportPicture = 1103;
  static constexpr UINT_PTR kStallTimer = 3100;
  static constexpr int kColumn = 280;  // the settings column, in 96-DPI units
  static constexpr int kMinWidth = 680;
  static constexpr int kMinHeight = 350;

  // DocumentProperties' road, replaceable by tests.
  using DocumentPropertiesCall = std::function<LONG(HWND owner, HANDLE printer, const wchar_t* name, DEVMODEW* out,
                                                    DEVMODEW* in, DWORD mode)>;

  DNotePrint();
  ~DNotePrint() override;

  // Opens the window over screen (the closing view's window rectangle, 3/4 of its size)
  // in print (TRUE) or export mode. TRUE: the window is open and the caller keeps the
  // object; FALSE: the object is gone.
  BOOL create(DialogOwner* owner, const RECT* screen, BOOL print, PrintStarter starter);
  void close() override;

  // CommonDlg
  void moveToScreen(const RECT* screen) override;
  void updateTexts() override;

  // QuilloraArchive::Notify
  int onDocumentChanged(int change, const void* data) override;

  // QuilloraGUIWin
  void updateDpi() override;
  COLORREF getBackgroundColor() override;
  void paintClient(CDC* dc, RECT content) override;

  // ThumbnailStrip::Owner
  void requestBriefPage(int64_t pageId) override;
  void showPage(int64_t pageId) override;
  void updateStatus() override;

  // For the job: the next queued request goes; the loader, the archive and the strip;
  // a step after each complete page; the working state (the window ignores WM_CLOSE and
  // paints nothing of its own while the job's overlay covers it); a request given up.
  void requestNext();
  PageLoader& loader() { return loader_; }
  quillora::document::QuilloraArchive* archive() const { return archive_.get(); }
  std::function<void()> onPageComplete;
  std::function<void(uint64_t)> onRequestGivenUp;
  void setWorking(bool working) { working_ = working; }
  // The running job, kept until the window goes (it is let go before the archive is).
  void keepJob(std::shared_ptr<void> job) { job_ = std::move(job); }
  bool working() const { return working_; }

  // The choice Print / Export As hands the job now.
  PrintChoice currentChoice() const;

  DocumentPropertiesCall documentProperties;

  // Read by tests.
  bool printMode() const { return print_; }
  const RECT& screenRect() const { return screen_; }
  PrintButton& printButton() { return printButton_; }
  platform_windows::CxComboEdit& copiesBox() { return copies_; }
  DeviceList& deviceList() { return devices_; }
  ItemList& formatList() { return formats_; }
  const std::vector<int32_t>& formatData() const { return formatData_; }
  platform_windows::CxLinkButton& propertiesLink() { return properties_; }
  platform_windows::CxCheckButton& autoRotationCheck() { return autoRotation_; }
  platform_windows::CxCheckButton& selectAllCheck() { return selectAll_; }
  platform_windows::CxCheckButton& selectCurrentCheck() { return selectCurrent_; }
  platform_windows::CxControl& statusLine() { return status_; }
  ThumbnailView& thumbnails() { return thumbnails_; }
  const PrinterRecord& printer() const { return printer_; }
  const IntRect& printable() const { return printable_; }
  int32_t paperWidth() const { return paperWidth_; }
  int32_t paperHeight() const { return paperHeight_; }
  const quillora::bitmap::wBitmap32* previewPage() const { return preview_.get(); }
  int drawnIndex() const { return drawnIndex_; }
  // Where the last paint put the sheet (client coordinates; empty when none was drawn).
  const SheetLayout& sheet() const { return sheet_; }
  bool sheetTurned() const { return sheetTurned_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  // PageLoader::Sender
  void sendPageRequest(int64_t pageId) override;
  void sendBriefRequest(int64_t pageId) override;

  void onCreate();
  void onPrint();
  void onSelectAll();
  void onSelectCurrent();
  void onPrinterChanged();
  void updateFormatList();
  void onFormatChanged();
  void onPrinterProperties();
  void onCopiesChanged();
  void renderPreview();
  void drawLatePart();
  void pageSettled();
  void checkStalled();
  void releaseArchive();
  NoteSize noteSize() const;
  uint32_t pageBackground() const;
  int ux(int value) const;
  int uy(int value) const;
  void paintSettings(CDC* dc, const RECT& content);
  void paintPreview(CDC* dc, const RECT& area);
  void paintBottomBar(CDC* dc, const RECT& bar);
  uint32_t clock();

  DialogOwner* owner_ = nullptr;  // not owned
  bool print_ = true;
  PrintStarter starter_;
  std::shared_ptr<void> job_;
  quillora::JObject::Ptr<quillora::document::QuilloraArchive> archive_;
  PageLoader loader_{this};
  // The preview: the current page at preview size, mapped by previewMatrix_.
  quillora::JObject::Ptr<quillora::bitmap::wBitmap32> preview_;
  quillora::Matrix23 previewMatrix_;
  int drawnIndex_ = -1;
  platform_windows::CVkBitmap previewDib_;
  SheetLayout sheet_;
  bool sheetTurned_ = false;
  // The output: printable rectangle and paper, in device units or pixels.
  IntRect printable_;
  int32_t paperWidth_ = 0;
  int32_t paperHeight_ = 0;
  PrinterRecord printer_;
  std::vector<int32_t> formatData_;
  // Controls.
  PrintButton printButton_;
  platform_windows::CxControl copiesLabel_;
  platform_windows::CxComboEdit copies_;
  platform_windows::CxControl deviceLabel_;
  DeviceList devices_;
  platform_windows::CxControl formatLabel_;
  ItemList formats_;
  platform_windows::CxLinkButton properties_;
  platform_windows::CxCheckButton autoRotation_;
  ThumbnailView thumbnails_{this};
  platform_windows::CxCheckButton selectAll_;
  platform_windows::CxCheckButton selectCurrent_;
  platform_windows::CxControl status_;
  RECT screen_ = {0, 0, 0, 0};
  bool working_ = false;
  bool deleting_ = false;
};

}  // namespace dialogs
}  // namespace main
