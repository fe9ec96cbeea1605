// A window under the test display showing a sheet of every canvas primitive, text in
// both reading orders and turned; the window's pixels are read back from the screen,
// compared with what was painted, and saved as "canvas_sheet.png" in the working
// folder for a person to look at.
#include <windows.h>
// PROPID for GDI+, which the lean windows.h leaves out.
#include <objidl.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "platform/canvas/Canvas.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gdi/GdiCanvasFonts.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gdi/VkBitmapTransfer.h"

namespace platform_windows {
namespace {

using quillora::Canvas;
using quillora::IRect;
using quillora::Ptr;
using quillora::RectF;
using quillora::TextExtent;
using quillora::bitmap::wBitmap32;

constexpr int kWidth = 640;
constexpr int kHeight = 440;
constexpr wchar_t kPngName[] = L"canvas_sheet.png";

// A 32 x 32 picture: four coloured quadrants whose alpha falls from left to right.
Ptr<wBitmap32> makePicture() {
  Ptr<wBitmap32> p = wBitmap32::create(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const uint32_t rgb = y < 16 ? (x < 16 ? 0xE03030u : 0x30A0E0u) : (x < 16 ? 0x40C040u : 0xF0C020u);
      const uint32_t a = 255 - static_cast<uint32_t>(x) * 4;
      p->row(y)[x] = (a << 24) | rgb;
    }
  }
  return p;
}

// A 24 x 40 pen icon: a grey body, a red tip (takes the first colour) and a green band
// (takes the second), on a transparent ground.
Ptr<wBitmap32> makePenIcon() {
  Ptr<wBitmap32> icon = wBitmap32::create(24, 40);
  icon->Clear();
  for (int y = 0; y < 40; ++y) {
    const int half = y < 12 ? y / 2 : 6;
    for (int x = 12 - half; x < 12 + half; ++x) {
      uint32_t value = 0xFF707070u;                               // body
      if (y < 10) value = 0xFFFF0000u;                            // tip
      if (y >= 20 && y < 26) value = 0xFF00FF00u;                 // band
      if (x == 12 - half || x == 11 + half) value = 0xFF303030u;  // outline
      icon->row(y)[x] = value;
    }
  }
  return icon;
}

void label(Canvas& canvas, const wchar_t* text, float x, float y) {
  canvas.setFont(13, FW_NORMAL);
  canvas.drawText(text, x, y, 0xFF202020u, 0);
}

void drawSheet(Canvas& canvas) {
  // Ground and a control bar band.
  canvas.fillGradatedRect(0, 0, kWidth, kHeight, 0xFFF4F4F0u, 0xFFD8DEE6u);
  canvas.fillGradatedRect(0, kHeight - 40, kWidth, 40, 0xDD111111u, 0xFF000000u);
  canvas.drawRect(0, kHeight - 40, kWidth, kHeight - 39, 0xFFAAAAAAu);

  // Rectangles: opaque, translucent over each other, fractional edges.
  label(canvas, L"drawRect", 10, 16);
  canvas.drawRect(10, 22, 60, 62, 0xFFD03030u);
  canvas.drawRect(40, 42, 100.5f, 82.5f, 0x803050D0u);
  canvas.drawRect(110.25f, 22.5f, 150.75f, 40.25f, 0xFF208040u);
  canvas.drawRect(110, 50, 150, 51, 0xFF000000u);
  canvas.drawRect(110, 55.5f, 150, 56.5f, 0xFF000000u);

  // Frames: widths 1, 2 and 1.5, filled, and one clipped open at the bottom.
  label(canvas, L"drawRoundRect", 170, 16);
  canvas.drawRoundRect(170, 22, 220, 62, 1, 0xFF000000u, 1, nullptr);
  canvas.drawRoundRect(228, 22, 278, 62, 2, 0xFF2060C0u, 2, nullptr);
  canvas.drawRoundRect(286.5f, 22.5f, 336.5f, 62.5f, 2, 0xFFC04000u, 1.5f, nullptr);
  canvas.drawRoundRect(344, 22, 394, 62, 4, 0xA0208020u, -1, nullptr);
  const IRect open(400, 15, 460, 55);
  canvas.drawRoundRect(405, 22, 455, 70, 2, 0xFF777777u, 2, &open);

  // Trapezoids: the area between an axis and a width curve.
  label(canvas, L"fillTrapezoid", 480, 16);
  const int curve[] = {540, 530, 515, 505, 500, 498};
  for (int i = 0; i + 1 < 6; ++i) {
    canvas.fillTrapezoid(curve[i], curve[i + 1], 560, 22 + i * 8, 30 + i * 8, 0xFFCCCCCCu);
  }
  canvas.fillTrapezoid(570, 590, 630, 22, 62, 0xFF6080A0u);

  // Gradients.
  label(canvas, L"fillGradatedRect", 10, 104);
  canvas.fillGradatedRect(10, 110, 140, 40, 0xFFFFFFFFu, 0xFF0040A0u);
  canvas.fillGradatedRect(160, 110, 140, 40, 0xFFFFE000u, 0xFFC00020u);

  // Discs: opaque, translucent and overlapping, and one limited to an area.
  label(canvas, L"drawCircle", 320, 104);
  canvas.drawCircle(345.0f, 130.0f, 18.0f, 0xFF3070D0u);
  canvas.drawCircle(372.5f, 130.0f, 18.0f, 0x80D03030u);
  canvas.drawCircle(410.0f, 130.0f, 6.0f, 0xFF000000u);
  canvas.drawCircle(455, 130, 20, RectF(435, 110, 475, 130), 0.0f, 0xFF20A060u);
  canvas.drawRoundRect(435, 110, 475, 150, 0, 0x40000000u, 1, nullptr);

  // Bitmaps: plain at full and half alpha, from a source point, and grey.
  label(canvas, L"drawBitmap / Gray", 490, 104);
  const Ptr<wBitmap32> picture = makePicture();
  canvas.drawBitmapAt(picture.get(), 490, 110, 255);
  canvas.drawBitmapAt(picture.get(), 526, 110, 128);
  canvas.drawBitmap(picture.get(), 8, 8, RectF(562, 110, 578, 126), 255);
  canvas.drawBitmapGray(picture.get(), 0, 0, RectF(590, 110, 622, 142), 200);

  // Pen-tool icons: untinted, one colour, two colours, at full and partial alpha.
  label(canvas, L"drawPenTool", 10, 184);
  const Ptr<wBitmap32> icon = makePenIcon();
  const RectF cell(0, 0, 24, 40);
  const struct {
    uint32_t colour1, colour2;
    int alpha;
  } pens[] = {
      {0xFFFF0000u, 0xFF00FF00u, 255}, {0xFF2060FFu, 0xFF2060FFu, 255}, {0xFFFFC000u, 0xFFFFC000u, 255},
      {0xFFE02020u, 0xFF2020E0u, 255}, {0xFF000000u, 0xFFFFFFFFu, 255}, {0xFF2060FFu, 0xFF2060FFu, 120},
  };
  float x = 10;
  for (const auto& pen : pens) {
    canvas.drawPenTool(icon.get(), 0, 0, RectF(x, 190, x + cell.right, 190 + cell.bottom), pen.alpha, pen.colour1,
                       pen.colour2);
    x += 34;
  }

  // Text: weights, reading orders, translucent, and turned.
  label(canvas, L"drawText", 230, 184);
  canvas.setFont(20, FW_NORMAL);
  canvas.drawText(L"Quillora canvas 123", 230, 212, 0xFF000000u, 0);
  canvas.setFont(20, FW_BOLD);
  canvas.drawText(L"Bold text", 230, 236, 0xFFB02020u, 0);
  canvas.setFont(20, FW_NORMAL);
  canvas.drawText(L"\u05E9\u05DC\u05D5\u05DD abc 12", 400, 236, 0xFF2040A0u, 1);
  canvas.drawText(L"translucent", 400, 212, 0x60000000u, 0);
  TextExtent size{0, 0};
  canvas.getTextExtent(L"Quillora canvas 123", &size);
  canvas.drawRoundRect(230, 212 - 20, 230 + size.cx, 212 - 20 + size.cy, 0, 0x802080FFu, 1, nullptr);

  label(canvas, L"drawText2", 10, 270);
  const struct {
    int escapement;
    BOOL rtl;
    float x, y;
    const wchar_t* text;
  } turned[] = {
      {450, 0, 20, 380, L"45 degrees"}, {900, 0, 170, 380, L"90 degrees up"},   {-450, 0, 230, 290, L"-45 degrees"},
      {0, 1, 500, 300, L"ends here"},   {-450, 1, 560, 380, L"ends: -45, rtl"}, {1800, 0, 620, 330, L"upside down"},
  };
  for (const auto& t : turned) {
    canvas.setRotatedFont(18, t.escapement);
    canvas.drawText2(t.text, t.x, t.y, 0xFF104080u, t.rtl);
    // The anchor: the cell's top-left corner.
    canvas.drawCircle(t.x, t.y - 18, 2.5f, 0xFFE02020u);
  }

  // White text on the bar band.
  canvas.setFont(16, FW_NORMAL);
  canvas.drawText(L"Control bar band", 10, kHeight - 14, 0xFFFFFFFFu, 0);
}

// The sheet's window: paints the display bitmap it is given.
LRESULT CALLBACK sheetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  if (message == WM_PAINT) {
    auto* sheet = reinterpret_cast<CVkBitmap*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    BitBlt(dc, 0, 0, sheet->width(), sheet->height(), sheet->dc(), 0, 0, SRCCOPY);
    EndPaint(hwnd, &paint);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void pumpFor(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < milliseconds) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(10);
  }
}

bool pngEncoder(CLSID* clsid) {
  UINT count = 0, bytes = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
  std::vector<uint8_t> buffer(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
      *clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

class GdiPlusSession {
 public:
  GdiPlusSession() {
    Gdiplus::GdiplusStartupInput input;
    ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
  }
  ~GdiPlusSession() {
    if (ok_) Gdiplus::GdiplusShutdown(token_);
  }
  bool ok() const { return ok_; }

 private:
  ULONG_PTR token_ = 0;
  bool ok_ = false;
};

uint32_t rgbAt(const CVkBitmap& b, int x, int y) { return reinterpret_cast<const uint32_t*>(b.row(y))[x] & 0xFFFFFF; }

TEST(CanvasSheet, WindowShowsTheSheetAndIsSavedAsPng) {
  Ptr<wBitmap32> layer = wBitmap32::create(kWidth, kHeight);
  ASSERT_TRUE(layer);
  layer->Clear();
  GdiCanvasFonts fonts;
  {
    Canvas canvas(layer.get(), &fonts);
    drawSheet(canvas);
    EXPECT_EQ(canvas.dirty(), IRect(0, 0, kWidth, kHeight));
  }
  CVkBitmap sheet;
  ASSERT_EQ(sheet.create(32, kWidth, kHeight), 1);
  ASSERT_EQ(drawToVkBitmapOver(*layer, 0, 0, kWidth, kHeight, sheet, 0, 0, 0xFFFFFFFFu), 1);

  WNDCLASSW wc = {};
  wc.lpfnWndProc = sheetProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QuilloraCanvasSheet";
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND window = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"Canvas sheet", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                                kHeight, nullptr, nullptr, wc.hInstance, &sheet);
  ASSERT_NE(window, nullptr) << "no window: is DISPLAY set?";
  UpdateWindow(window);
  pumpFor(500);

  // Read the window back from the screen, as a screenshot does.
  CVkBitmap shot;
  ASSERT_EQ(shot.create(32, kWidth, kHeight), 1);
  HDC screen = GetDC(nullptr);
  ASSERT_TRUE(BitBlt(shot.dc(), 0, 0, kWidth, kHeight, screen, 0, 0, SRCCOPY));
  ReleaseDC(nullptr, screen);
  GdiFlush();
  DestroyWindow(window);
  UnregisterClassW(wc.lpszClassName, wc.hInstance);

  int differing = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) differing += rgbAt(shot, x, y) != rgbAt(sheet, x, y);
  }
  EXPECT_EQ(differing, 0) << "pixels on the screen that differ from the sheet";
  EXPECT_TRUE(testsupport::looksLikeReference(shot.bitmap(), "canvas_sheet.png"));

  GdiPlusSession gdiplus;
  ASSERT_TRUE(gdiplus.ok());
  CLSID png;
  ASSERT_TRUE(pngEncoder(&png));
  DeleteFileW(kPngName);
  {
    Gdiplus::Bitmap image(shot.bitmap(), nullptr);
    ASSERT_EQ(image.Save(kPngName, &png, nullptr), Gdiplus::Ok);
  }
  Gdiplus::Bitmap reloaded(kPngName);
  ASSERT_EQ(reloaded.GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(reloaded.GetWidth(), static_cast<UINT>(kWidth));
  EXPECT_EQ(reloaded.GetHeight(), static_cast<UINT>(kHeight));
  Gdiplus::Color colour;
  ASSERT_EQ(reloaded.GetPixel(30, 40, &colour), Gdiplus::Ok);  // inside the opaque red rectangle
  EXPECT_EQ(colour.GetValue() & 0xFFFFFF, rgbAt(sheet, 30, 40));
}

}  // namespace
}  // namespace platform_windows
