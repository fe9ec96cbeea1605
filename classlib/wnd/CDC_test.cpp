// Device contexts and GDI objects: what a CDC selected is selected back out before it
// lets the context go, so the objects can be deleted; objects delete what they own and
// never a stock object.
#include "classlib/wnd/CDC.h"

#include <gtest/gtest.h>

#include "classlib/wnd/CBitmap.h"
#include "classlib/wnd/CBrush.h"
#include "classlib/wnd/CClientDC.h"
#include "classlib/wnd/CFont.h"
#include "classlib/wnd/CPen.h"
#include "classlib/wnd/CWnd.h"
#include "classlib/wnd/WndTestSupport.h"

namespace {

// Plain handles compared by identity; holding them here does not keep the objects alive.
struct Selected {
  HGDIOBJ pen, brush, font, bitmap;
};

Selected selectedIn(HDC dc) {
  return {GetCurrentObject(dc, OBJ_PEN), GetCurrentObject(dc, OBJ_BRUSH), GetCurrentObject(dc, OBJ_FONT),
          GetCurrentObject(dc, OBJ_BITMAP)};
}

// Covers both kinds of context in turn: a borrowed one must survive the CDC with its original
// objects back, while one the CDC made must be gone afterwards. The same bitmap is used in both
// halves, so the second half also depends on the first having released it.
TEST(CDC, ContextsGetTheirOriginalObjectsBack) {
  CPen pen;
  CBrush brush;
  CFont font;
  CBitmap bitmap;
  ASSERT_TRUE(pen.CreatePen(PS_SOLID, 3, RGB(1, 2, 3)));
  ASSERT_TRUE(brush.CreateSolidBrush(RGB(4, 5, 6)));
  ASSERT_TRUE(font.CreatePointFont(100, L"Tahoma"));
  ASSERT_TRUE(bitmap.CreateDIBSection32(8, 8, nullptr));

  // A context owned elsewhere: it is left as it was found.
  const HDC owned = CreateCompatibleDC(nullptr);
  const Selected before = selectedIn(owned);
  {
    CDC borrowed(owned);
    EXPECT_EQ(borrowed.SelectObject(pen), before.pen);
    borrowed.SelectObject(brush);
    borrowed.SelectObject(font);
    borrowed.SelectObject(bitmap);
    CPen second;
    ASSERT_TRUE(second.CreatePen(PS_DASH, 1, 0));
    EXPECT_EQ(borrowed.SelectObject(second), pen.GetSafeHandle());
    EXPECT_EQ(GetCurrentObject(owned, OBJ_PEN), second.GetSafeHandle());
  }
  const Selected after = selectedIn(owned);
  // Two pens were selected in turn, yet the expected one is the pen from before the first
  // selection, not the one that the second selection displaced.
  EXPECT_EQ(after.pen, before.pen);
  EXPECT_EQ(after.brush, before.brush);
  EXPECT_EQ(after.font, before.font);
  EXPECT_EQ(after.bitmap, before.bitmap);
  // GetObjectType returns 0 for a handle that is no longer valid, so getting OBJ_MEMDC shows that
  // the context still exists.
  EXPECT_EQ(GetObjectType(owned), static_cast<DWORD>(OBJ_MEMDC)) << "a borrowed context was deleted";
  DeleteDC(owned);

  // A context of its own is deleted with it, and the bitmap it held is free again.
  HDC made;
  {
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    EXPECT_FALSE(memory.CreateCompatibleDC(nullptr)) << "a second context over the first";
    // The raw handle is copied out so that it can be queried after memory has been destroyed.
    made = memory;
    memory.SelectObject(bitmap);
  }
  EXPECT_EQ(GetObjectType(made), 0u);
  CDC other;
  ASSERT_TRUE(other.CreateCompatibleDC(nullptr));
  // GDI lets a bitmap be selected into only one memory context at a time, so a non-null result
  // shows that no earlier context still holds it.
  EXPECT_NE(other.SelectObject(bitmap), nullptr) << "the bitmap is still selected elsewhere";
}

TEST(CDC, WindowContextsAreGivenBack) {
  CWnd window;
  ASSERT_TRUE(window.Create(nullptr, L"DC", WS_POPUP, CRect(0, 0, 40, 40), nullptr, 0));
  CBrush brush;
  ASSERT_TRUE(brush.CreateSolidBrush(RGB(9, 9, 9)));
  HDC dc;
  {
    CClientDC client(&window);
    dc = client;
    ASSERT_NE(dc, nullptr);
    client.SelectObject(brush);
  }
  // The brush was selected in client and is deleted only after the inner scope has ended, when the
  // window context has already been let go.
  EXPECT_TRUE(brush.DeleteObject());
  EXPECT_EQ(GetObjectType(brush.GetSafeHandle()), 0u);
  window.DestroyWindow();
}

// Follows one brush handle through refusal, move, detach and attach to show that exactly one owner
// deletes it, then checks that shared system brushes outlive the wrappers around them.
TEST(CGdiObject, OwnsWhatItMadeAndNeverAStockObject) {
  testsupport::TraceRecorder traces;
  CBrush brush;
  ASSERT_TRUE(brush.CreateSolidBrush(RGB(1, 1, 1)));
  const HGDIOBJ first = brush.GetSafeHandle();
  EXPECT_FALSE(brush.CreateSolidBrush(RGB(2, 2, 2))) << "a second object over the first";
  EXPECT_EQ(brush.GetSafeHandle(), first);
  EXPECT_TRUE(traces.contains(L"holds one already"));
  EXPECT_FALSE(brush.Attach(GetStockObject(BLACK_BRUSH)));

  CBrush moved(std::move(brush));
  EXPECT_EQ(brush.GetSafeHandle(), nullptr);
  EXPECT_EQ(moved.GetSafeHandle(), first);
  const HGDIOBJ detached = moved.Detach();
  // Detach gives the handle up without deleting it, so it must still be a live brush before owner
  // takes it over.
  EXPECT_EQ(GetObjectType(detached), static_cast<DWORD>(OBJ_BRUSH));
  {
    CBrush owner;
    ASSERT_TRUE(owner.Attach(detached));
  }
  EXPECT_EQ(GetObjectType(detached), 0u) << "an attached object outlived its owner";

  const HGDIOBJ stock = GetStockObject(WHITE_BRUSH);
  {
    CBrush system;
    ASSERT_TRUE(system.CreateStockObject(WHITE_BRUSH));
    CBrush colour;
    ASSERT_TRUE(colour.CreateSysColorBrush(COLOR_WINDOW));
  }
  // Both wrappers are destroyed by now, and the stock brush must still answer as a brush.
  EXPECT_EQ(GetObjectType(stock), static_cast<DWORD>(OBJ_BRUSH));
  LOGBRUSH info;
  EXPECT_EQ(GetObjectW(GetSysColorBrush(COLOR_WINDOW), sizeof info, &info), static_cast<int>(sizeof info));

  CFont font;
  ASSERT_TRUE(font.CreatePointFont(120, L"Tahoma"));
  LOGFONTW logFont;
  ASSERT_TRUE(font.GetLogFont(&logFont));
  EXPECT_STREQ(logFont.lfFaceName, L"Tahoma");
  // The size is given in tenths of a point: 120 is 12 points, and 12 * 96 / 72 is 16 pixels. The
  // minus sign means character height rather than cell height.
  EXPECT_EQ(logFont.lfHeight, -16);  // 12 points at 96 dpi
}

}  // namespace
