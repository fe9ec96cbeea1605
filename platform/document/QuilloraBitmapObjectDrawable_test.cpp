// Drawing of bitmap objects: QuilloraBitmapObject::Draw with its two renderers.
#include <gtest/gtest.h>

#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/wBitmap16.h"
#include "platform/bitmap/wBitmap8.h"
#include "platform/document/DocumentTestSupport.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/bitmap/DrawBitmapCache.h"

namespace quillora {
namespace document {
namespace {

using bitmap::testsupport::checksum;

// Each pixel carries its own coordinates plus one, the column in red and the row in green, so a
// shifted or mirrored copy fails on the exact pixel. (0, 0) gives 0xFF01015A, which also differs
// from a target cleared to 0. Coordinates must stay below 255 or they spill into the next channel.
uint32_t distinct(int u, int v) { return 0xFF000000u | uint32_t(u + 1) << 16 | uint32_t(v + 1) << 8 | 0x5A; }

// A 16-bit layer with every pixel, the row padding included, set to value.
Ptr<bitmap::wBitmap16> greyLayer(int width, int height, uint16_t value) {
  Ptr<bitmap::wBitmap16> b = bitmap::wBitmap16::create(width, height);
  // The pitch counts 16-bit pixels here, not bytes, so pitch times height is the number of
  // elements to fill.
  for (int i = 0; i < b->pitch() * height; ++i) reinterpret_cast<uint16_t*>(b->pixels())[i] = value;
  return b;
}

uint16_t grey(const bitmap::wBitmap16& b, int x, int y) {
  return reinterpret_cast<const uint16_t*>(b.pixels())[y * b.pitch() + x];
}

// Holds what the drawing tests share: a PNG codec in use for the length of a test, and one scratch
// cache that successive draws of a test can reuse.
class BitmapObjectDrawTest : public ::testing::Test {
 protected:
  // A W x H picture placed pixel for pixel with its top-left corner at (tx, ty).
  Ptr<QuilloraBitmapObject> placed(int w, int h, float tx = 0.0f, float ty = 0.0f,
                                   uint32_t (*argb)(int, int) = distinct) {
    // The factory takes the page position of the centre, so half the size is added to the wanted
    // corner: 4 x 3 at (0, 0) is created around (2, 1.5). The picture gets resource id 0x2A.
    return QuilloraBitmapObject::create(testsupport::picture(w, h, argb, 0x2A), 0, 1.0f, 0.0f,
                                        tx + static_cast<float>(w) / 2.0f, ty + static_cast<float>(h) / 2.0f);
  }

  ZlibPngCodec codec_;
  // Must stay declared after codec_, whose address it takes: members are built in this order and
  // destroyed in reverse, so the codec outlives its use.
  ScopedPngCodec use_{&codec_};
  bitmap::DrawBitmapCache cache_;
};

TEST_F(BitmapObjectDrawTest, IdentityPlacementCopiesThePicturePixelForPixel) {
  Ptr<QuilloraBitmapObject> o = placed(4, 3);
  Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(6, 5, 0);
  // The area goes in as the part to redraw and comes back as the part that was drawn, here cut
  // from 6 x 5 down to the picture's 4 x 3.
  IRect area(0, 0, 6, 5);
  EXPECT_EQ(o->Draw(target.get(), -1, Matrix23(), area, &cache_), 1);
  EXPECT_EQ(area, IRect(0, 0, 4, 3));
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(target->row(y)[x], x < 4 && y < 3 ? distinct(x, y) : 0u) << x << ", " << y;
    }
  }
  // The scratch is kept in the cache under its fixed name, at the target's size.
  Ptr<bitmap::wBitmap> scratch = cache_.getBitmap(L"wBitmap32", 6, 5);
  // Keeping this pointer also keeps the first scratch alive, so an equal address after the second
  // draw cannot come from a new bitmap placed in freed memory.
  ASSERT_TRUE(scratch);
  IRect again(0, 0, 6, 5);
  o->Draw(target.get(), -1, Matrix23(), again, &cache_);
  EXPECT_EQ(cache_.getBitmap(L"wBitmap32", 6, 5).get(), scratch.get()) << "reused, not made again";
}

TEST_F(BitmapObjectDrawTest, DrawsOnlyWithinTheArea) {
  Ptr<QuilloraBitmapObject> o = placed(4, 3);
  Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(6, 5, 0x11111111u);
  // Right and bottom are exclusive: the area holds just the pixels (1, 1) and (2, 1). The
  // background is neither 0 nor a picture colour, so a stray write outside shows up.
  IRect area(1, 1, 3, 2);
  // Drawing also works with no cache at all.
  EXPECT_EQ(o->Draw(target.get(), -1, Matrix23(), area, nullptr), 1);
  EXPECT_EQ(area, IRect(1, 1, 3, 2));
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x < 3 && y == 1;
      EXPECT_EQ(target->row(y)[x], inside ? distinct(x, y) : 0x11111111u) << x << ", " << y;
    }
  }
  // This one pixel lies beyond the 4 x 3 picture. The result is still 1, because it says that the
  // object needs no further waiting, not that pixels changed; the emptied area tells that.
  IRect away(5, 4, 6, 5);
  EXPECT_EQ(o->Draw(target.get(), -1, Matrix23(), away, nullptr), 1);
  EXPECT_EQ(away, IRect::empty());
}

TEST_F(BitmapObjectDrawTest, WhatIsDrawnDependsOnModeOwnerAndPicture) {
  Ptr<QuilloraBitmapObject> loaded = placed(4, 3);
  Ptr<QuilloraBitmapObject> selected = placed(4, 3);
  // With a null polygon and a count of 0 the object is selected without any hit test, here for
  // owner 2.
  selected->selectInPolygon(nullptr, nullptr, 0, 2);
  Ptr<QuilloraBitmapObject> nothing = QuilloraBitmapObject::create(CreateQuilloraNullResource(3), 0, 1, 0, 2, 2);
  // A picture record whose bytes do not decode gives a loaded 0 x 0 picture; placed off
  // the pixel grid, its corners still cover target pixels.
  const uint8_t notAPicture[] = {0x30, 0x10, 0, 0, 0, 0, 0, 4, 'n', 'o', 'n', 'e'};
  Ptr<QuilloraBitmapObject> empty =
      QuilloraBitmapObject::create(CreateQuilloraResource(notAPicture, sizeof notAPicture), 0, 1, 0, 2.5f, 2.5f);
  ASSERT_TRUE(empty);
  testsupport::MapPool pool;
  // A plain QuilloraResource stands for a picture that has not arrived, so the object read next
  // has its resource id but nothing to draw yet.
  pool.add(new QuilloraResource(0x2A));
  Ptr<QuilloraObject> pending = QuilloraBitmapObject::fromBytes(0x1010, loaded->toBin(), &pool);
  ASSERT_TRUE(pending);

  struct Case {
    const char* what;
    QuilloraObject* object;
    int mode;
    bool grey;  // onto the 16-bit layer
    int result;
    bool drawn;
  };
  // Mode -1 draws in colour whoever holds the selection, mode 0 draws in colour what is
  // unselected, and a positive mode draws the grey silhouette of what that owner selected. The
  // result is 0 just for the pending picture; the other cases that draw nothing still give 1.
  const Case kCases[] = {
      {"a picture in colour", loaded.get(), -1, false, 1, true},
      {"unselected, mode 0", loaded.get(), 0, false, 1, true},
      {"unselected, for owner 2", loaded.get(), 2, true, 1, false},
      {"selected by 2, mode 0", selected.get(), 0, false, 1, false},
      {"selected by 2, mode -1", selected.get(), -1, false, 1, true},
      {"selected by 2, in grey for 2", selected.get(), 2, true, 1, true},
      {"selected by 2, for owner 3", selected.get(), 3, true, 1, false},
      {"a null resource draws nothing", nothing.get(), -1, false, 1, false},
      {"a picture that did not decode draws nothing", empty.get(), -1, false, 1, false},
      {"a pending picture holds up the page", pending.get(), -1, false, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<bitmap::wSingleBufferBitmap> target;
    if (c.grey) {
      target = greyLayer(6, 5, 0);
    } else {
      target = bitmap::testsupport::filledBitmap32(6, 5, 0);
    }
    // Whether something was drawn is checked twice, by the returned area and by the pixels, so
    // that an area reported without drawing, or the reverse, fails.
    const uint32_t before = checksum(*target);
    IRect area(0, 0, 6, 5);
    EXPECT_EQ(c.object->Draw(target.get(), c.mode, Matrix23(), area, &cache_), c.result);
    EXPECT_EQ(area.isEmpty(), !c.drawn);
    // An area can be empty in many ways, such as (3, 3, 3, 3); callers get the one fixed empty
    // rectangle.
    if (!c.drawn) {
      EXPECT_EQ(area, IRect::empty());
    }
    EXPECT_EQ(checksum(*target) != before, c.drawn);
  }
}

TEST_F(BitmapObjectDrawTest, EachRendererDrawsOnlyOntoItsOwnDepth) {
  Ptr<QuilloraBitmapObject> o = placed(4, 3);
  // A non-zero fill, so that clearing the layer would be noticed as well as drawing on it.
  Ptr<bitmap::wBitmap16> layer = greyLayer(6, 5, 0x1234);
  IRect area(0, 0, 6, 5);
  EXPECT_EQ(o->Draw(layer.get(), -1, Matrix23(), area, &cache_), 1);
  EXPECT_EQ(checksum(*layer), checksum(*greyLayer(6, 5, 0x1234))) << "colour leaves a grey layer alone";

  // Selected for owner 1 so that mode 1 would draw the silhouette on a 16-bit layer; the colour
  // target is then the sole reason why nothing appears.
  o->selectInPolygon(nullptr, nullptr, 0, 1);
  Ptr<bitmap::wBitmap32> colour = bitmap::testsupport::filledBitmap32(6, 5, 0);
  IRect greyArea(0, 0, 6, 5);
  EXPECT_EQ(o->Draw(colour.get(), 1, Matrix23(), greyArea, &cache_), 1);
  EXPECT_EQ(checksum(*colour), checksum(*bitmap::testsupport::filledBitmap32(6, 5, 0)));
}

// The silhouette's alpha rises from 0 to full over three pixels inward from the edge, and a value
// already on the layer stays where its alpha is stronger.
TEST_F(BitmapObjectDrawTest, GreySilhouetteHasASoftFrameInsideTheEdges) {
  // 12 x 12 placed half a pixel up and left: target pixel (x, y) samples (x + 0.5, y + 0.5).
  Ptr<QuilloraBitmapObject> o = placed(12, 12, -0.5f, -0.5f, [](int, int) { return 0xFF102030u; });
  o->selectInPolygon(nullptr, nullptr, 0, 2);
  Ptr<bitmap::wBitmap16> layer = greyLayer(16, 16, 0);
  // Row 6 of the left edge would get alpha 0x55 from the frame, like row 5. The 0x60 put there
  // beforehand is larger and has to survive.
  reinterpret_cast<uint16_t*>(layer->pixels())[6 * layer->pitch() + 0] = 0x6000;  // a stronger alpha
  // The area comes back cut to the layer: on the left -0.5 - 3 falls below 0 and becomes 0, on the
  // right 10.5 + 3 + 1 = 14.5 ends at 15.
  IRect area(0, 0, 16, 16);
  EXPECT_EQ(o->Draw(layer.get(), 2, Matrix23(), area, &cache_), 1);
  // Corner centres -0.5 .. 10.5, widened by 3 and one more on the far sides.
  EXPECT_EQ(area, IRect(0, 0, 15, 15));

  struct Case {
    const char* what;
    int x, y;
    // Alpha is the high byte and grey the low one. At d = 1 the alpha is 255 / 3 = 85 = 0x55 with
    // grey 0. Inside, the colour 0xFF102030 gives (255 + 16 + 32 + 48) / 4 = 87, and 255 - 87 =
    // 168 = 0xA8.
    uint16_t value;
  };
  const Case kCases[] = {
      {"left edge, middle row: d = 1, alpha 255 / 3", 0, 5, 0x5500},
      {"a stronger alpha stays", 0, 6, 0x6000},
      {"one further in: d = 2", 1, 5, 0xAA00},
      {"the inner edge of the frame: d = 3", 2, 5, 0xFF00},
      {"inside: 255 - mean of A, R, G, B", 5, 5, 0xFFA8},
      {"the corner: d = 1 + 1 - 3 < 0", 0, 0, 0x0000},
      {"right edge: sample 11.5, d = 0", 11, 5, 0x0000},
      {"right of the picture", 12, 5, 0x0000},
  };
  for (const Case& c : kCases) EXPECT_EQ(grey(*layer, c.x, c.y), c.value) << c.what;
}

TEST_F(BitmapObjectDrawTest, TheErasePathStaysErasedInBothRenderers) {
  // 100 x 50 grey at scale 2 (page 200 .. 400 x 150 .. 250), a band erased down its middle.
  Ptr<QuilloraBitmapObject> o = QuilloraBitmapObject::create(
      testsupport::picture(100, 50, [](int, int) { return 0xFF808080u; }, 0x2A), 0, 2.0f, 0.0f, 300.0f, 200.0f);
  // The band runs from 4 above the picture to 4 below it, with width 10 and so radius 5 around x =
  // 300.
  CArray<QuilloraWidthPoint> band;
  band.Add(QuilloraWidthPoint{0, 300, 146, 10});
  band.Add(QuilloraWidthPoint{1, 300, 254, 10});
  // The work bitmap has the size of the view, which is the page itself under the identity mapping.
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(500, 300);
  Ptr<QuilloraObject> erased = o->erase(band, Matrix23(), work.get());
  ASSERT_TRUE(erased);
  ASSERT_EQ(erased->erasePath().GetSize(), 2);

  // Opaque black behind the picture, so an erased pixel reads 0xFF000000 and cannot be taken for
  // the grey 0x808080.
  Ptr<bitmap::wBitmap32> colour = bitmap::testsupport::filledBitmap32(500, 300, 0xFF000000u);
  IRect area(0, 0, 500, 300);
  ASSERT_EQ(erased->Draw(colour.get(), -1, Matrix23(), area, &cache_), 1);
  struct Case {
    int x;
    uint32_t colour;  // at row 200
    uint16_t grey;
  };
  // Distances are from x = 300. At 293 it is 7, which is 2 past the radius: beyond the colour rim,
  // but 2/3 of the way through the grey rim, so alpha is 0xAA. At 291 it is 9, 4 past the radius
  // and clear of both.
  const Case kCases[] = {
      {250, 0xFF808080u, 0xFF60},  // untouched: grey 255 - (255 + 3 * 128) / 4
      {300, 0xFF000000u, 0x0000},  // the band's middle
      {295, 0xFF000000u, 0x0000},  // on its edge, radius 5
      {293, 0xFF808080u, 0xAA60},  // past the colour rim of 1; the grey rim of 3 leaves 2/3
      {291, 0xFF808080u, 0xFF60},
  };
  for (const Case& c : kCases) EXPECT_EQ(colour->row(200)[c.x], c.colour) << c.x;

  // The erased object is a separate, unselected one, and the grey renderer draws just what its
  // owner has selected, so it is selected first.
  ASSERT_EQ(erased->selectInPolygon(nullptr, nullptr, 0, 2), 1);
  Ptr<bitmap::wBitmap16> layer = greyLayer(500, 300, 0);
  IRect greyArea(0, 0, 500, 300);
  ASSERT_EQ(erased->Draw(layer.get(), 2, Matrix23(), greyArea, &cache_), 1);
  for (const Case& c : kCases) EXPECT_EQ(grey(*layer, c.x, 200), c.grey) << c.x;
}

TEST_F(BitmapObjectDrawTest, TurnedAndScaledDrawingIsTheSameInEveryBuild) {
  // A fixed picture turned and scaled, through a view mapping with an offset: the
  // checksums pin every pixel and catch float drift between the builds.
  Ptr<QuilloraBitmapObject> o = QuilloraBitmapObject::create(
      testsupport::picture(13, 9, [](int u, int v) { return uint32_t(0x40 + u * 11) << 24 | uint32_t(u * 19 + v * 23); },
                       0x2A),
      0, 1.3f, 0.7f, 20.0f, 18.0f);
  // Page (x, y) goes to (1.5x - 7.25, 1.5y - 3.5), so (20, 18) lands on (22.75, 23.5), off the
  // pixel grid.
  const Matrix23 pageToView(1.5f, 0.0f, 0.0f, 1.5f, -7.25f, -3.5f);
  // The picture's alpha runs from 64 in column 0 to 196 in column 12, so this background shows
  // through and the checksum covers blending too.
  Ptr<bitmap::wBitmap32> colour = bitmap::testsupport::filledBitmap32(48, 44, 0xFF203040u);
  IRect area(0, 0, 48, 44);
  ASSERT_EQ(o->Draw(colour.get(), -1, pageToView, area, &cache_), 1);
  EXPECT_EQ(area, IRect(10, 2, 43, 32));
  // An intended change to sampling, rounding or blending changes this number, and the one for the
  // grey layer below, so both must then be renewed together.
  EXPECT_EQ(checksum(*colour), 1382196570u);

  o->selectInPolygon(nullptr, nullptr, 0, 5);
  Ptr<bitmap::wBitmap16> layer = greyLayer(48, 44, 0);
  IRect greyArea(0, 0, 48, 44);
  ASSERT_EQ(o->Draw(layer.get(), 5, pageToView, greyArea, &cache_), 1);
  EXPECT_EQ(checksum(*layer), 684767649u);
}

}  // namespace
}  // namespace document
}  // namespace quillora
