/*
 * Checks the soft discs, line pieces and erasers of wBitmap8, from the coverage and the box they
 * leave to the traces of refused calls. Most tests lay the piece on a horizontal line with whole
 * radii, so that a row's distance from the line is a whole number and the ramp value can be worked
 * out. Nested discs are compared by checksum with a single disc drawn by the simpler call. The
 * last test holds awkward coordinates only as checksums: a failure there names the case, and the
 * tests before it help to find the rule that moved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/wBitmap8.h"

namespace quillora {
namespace bitmap {
namespace {

using testsupport::pixel;
using testsupport::rowValues;
using testsupport::TraceRecorder;
using testsupport::UnallocatedBitmap8;

// Entry i holds i * 7 % 251, so a neighbouring index reads another value: 63 at 511, 70 at 512.
// Entry 1023 is set apart as the value of the solid part.
struct Profile {
  uint8_t entries[1024];
  explicit Profile(uint8_t core) {
    for (int i = 0; i < 1024; ++i) entries[i] = static_cast<uint8_t>((i * 7) % 251);
    entries[1023] = core;
  }
};

bool unchanged(const wBitmap8& b, uint8_t value) {
  return testsupport::checksum(b) == testsupport::checksum(*testsupport::filledBitmap8(b.width(), b.height(), value));
}

// Pixels are sorted by squared distance to stay in whole numbers: up to 9 is core, from 25 on
// nothing. The ring between is left to the probe at distance 4, where 255 * (5 - 4) / 2 gives 127.
TEST(wBitmap8DrawCircle1, FullWithinTheRadiusAndSoftOverTheRim) {
  Ptr<wBitmap8> b = testsupport::filledBitmap8(20, 16, 0);
  IRect dirty(1, 1, 2, 2);  // overwritten, not united
  EXPECT_EQ(&b->DrawCircle1(dirty, 10.0f, 8.0f, 3.0f, 2.0f, nullptr), &dirty);
  EXPECT_EQ(dirty, IRect(5, 3, 15, 13));
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 20; ++x) {
      const int d2 = (x - 10) * (x - 10) + (y - 8) * (y - 8);
      if (d2 <= 9) {
        EXPECT_EQ(pixel(*b, x, y), 255) << x << "," << y;
      } else if (d2 >= 25) {
        EXPECT_EQ(pixel(*b, x, y), 0) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(pixel(*b, 6, 8), 127);  // distance 4, halfway across the rim

  const Profile profile(90);
  Ptr<wBitmap8> p = testsupport::filledBitmap8(20, 16, 0);
  p->DrawCircle1(dirty, 10.0f, 8.0f, 3.0f, 2.0f, profile.entries);
  EXPECT_EQ(dirty, IRect(5, 3, 15, 13));
  EXPECT_EQ(pixel(*p, 10, 8), 90);
  EXPECT_EQ(pixel(*p, 6, 8), profile.entries[511]);
}

// The box unites the band, columns 2 .. 19 and rows 7 .. 12, with the end disc, columns 17 .. 22.
// Row 7 is in the box yet stays 0, since at distance 3 the ramp has just reached its end.
TEST(wBitmap8DrawLine, EqualRadiiDrawTheBandAndTheEndDisc) {
  Ptr<wBitmap8> b = testsupport::filledBitmap8(26, 16, 0);
  IRect dirty;
  b->DrawLine(dirty, 2.0f, 10.0f, 2.0f, 20.0f, 10.0f, 2.0f, 1.0f, nullptr);
  EXPECT_EQ(dirty, IRect(2, 7, 23, 13));
  for (int y = 8; y <= 12; ++y) {
    EXPECT_EQ(rowValues(*b, y, 2, 21), std::vector<int>(19, 255)) << "row " << y;
    EXPECT_EQ(rowValues(*b, y, 0, 2), std::vector<int>(2, 0)) << "no start disc, row " << y;
  }
  EXPECT_EQ(rowValues(*b, 10, 19, 24), (std::vector<int>{255, 255, 255, 255, 0}));
  // One column and two rows from the end point is a distance of 2.236, so 255 * (3 - 2.236) =
  // 194.8 is cut to 194.
  EXPECT_EQ(pixel(*b, 21, 8), 194);
  EXPECT_EQ(rowValues(*b, 7, 0, 26), std::vector<int>(26, 0));
  EXPECT_EQ(rowValues(*b, 13, 0, 26), std::vector<int>(26, 0));

  // Either direction gives the same band; only the end disc moves.
  Ptr<wBitmap8> back = testsupport::filledBitmap8(26, 16, 0);
  back->DrawLine(dirty, 20.0f, 10.0f, 2.0f, 2.0f, 10.0f, 2.0f, 1.0f, nullptr);
  // The end disc would begin at column 2 - 3 = -1, which the bitmap cuts to 0; the band ends
  // before column 20.
  EXPECT_EQ(dirty, IRect(0, 7, 20, 13));
  EXPECT_EQ(rowValues(*back, 9, 2, 20), rowValues(*b, 9, 2, 20));
  EXPECT_EQ(pixel(*back, 21, 10), 0);
  EXPECT_EQ(pixel(*back, 0, 10), 255);
}

// With a rim 2 wide, distance 3 reads entry 1023 * (4 - 3) / 2 = 511. Row 6 at distance 4 reads
// entry 0, which is 0 in this profile; a profile that starts higher would show there.
TEST(wBitmap8DrawLine, BandWithProfileAndWithoutRim) {
  const Profile profile(90);
  Ptr<wBitmap8> b = testsupport::filledBitmap8(26, 16, 0);
  IRect dirty;
  b->DrawLine(dirty, 2.0f, 10.0f, 2.0f, 20.0f, 10.0f, 2.0f, 2.0f, profile.entries);
  EXPECT_EQ(dirty, IRect(2, 6, 24, 14));
  // Distances 0 .. 2 are the solid part, then entries trunc(1023 (4 - d) / 2).
  std::vector<int> column;
  for (int y = 6; y <= 14; ++y) column.push_back(pixel(*b, 10, y));
  const uint8_t* e = profile.entries;
  EXPECT_EQ(column, (std::vector<int>{0, e[511], 90, 90, 90, 90, 90, e[511], 0}));

  Ptr<wBitmap8> hard = testsupport::filledBitmap8(26, 16, 0);
  hard->DrawLine(dirty, 2.0f, 10.0f, 2.0f, 20.0f, 10.0f, 2.0f, 0.0f, nullptr);
  EXPECT_EQ(dirty, IRect(2, 8, 22, 12));
  // Without a rim, rows 8 .. 11 are solid: row 8 lies exactly at distance 2 and is drawn, row 12
  // at the same distance is not, as the lower edge is exclusive.
  EXPECT_EQ(rowValues(*hard, 8, 1, 4), (std::vector<int>{0, 255, 255}));
  EXPECT_EQ(pixel(*hard, 10, 12), 0);
}

// The radius grows by 2 over 20 columns, so the tangents touch the outer start circle left of its
// centre, at 10 - 3 * 2 / 20 = 9.7; the box still begins at column 10. Halfway along, the core
// reaches about 3 and the rim about 4 from the line, which puts row 8 inside and row 5 outside.
TEST(wBitmap8DrawLine, TaperedPieceFollowsTheOuterTangents) {
  Ptr<wBitmap8> b = testsupport::filledBitmap8(40, 20, 0);
  IRect dirty;
  b->DrawLine(dirty, 10.0f, 10.0f, 2.0f, 30.0f, 10.0f, 4.0f, 1.0f, nullptr);
  EXPECT_EQ(dirty, IRect(10, 5, 35, 15));
  struct Probe {
    int x, y, value;
  };
  const Probe kProbes[] = {
      {9, 10, 0},                                                                          // no start disc
      {10, 10, 255}, {20, 8, 255}, {20, 12, 255}, {20, 5, 0}, {20, 15, 0}, {34, 10, 255},  // the end disc's core
      {35, 10, 0},                                                                         // its outer circle
  };
  for (const Probe& p : kProbes) EXPECT_EQ(pixel(*b, p.x, p.y), p.value) << p.x << "," << p.y;
  // The band widens steadily: its rim on row 7 begins further left than on row 6.
  int firstOn6 = 40, firstOn7 = 40;
  for (int x = 39; x >= 0; --x) {
    if (pixel(*b, x, 6) != 0) firstOn6 = x;
    if (pixel(*b, x, 7) != 0) firstOn7 = x;
  }
  EXPECT_LT(firstOn7, firstOn6);
  EXPECT_GT(firstOn6, 10);
}

// One disc contains the other when the centres are no further apart than the radii differ: 2
// against 5 - 1 = 4 in the first case. A larger end disc is drawn whole; a smaller one lies within
// the start disc and nothing is drawn.
TEST(wBitmap8DrawLine, NestedDiscsDrawTheLargerEndDisc) {
  struct Case {
    const char* what;
    float x0, r0, x1, r1;
    bool withProfile;
    IRect dirty;
  };
  const Case kCases[] = {
      {"the end disc contains the start disc", 10.0f, 1.0f, 12.0f, 5.0f, false, IRect(6, 4, 18, 16)},
      {"the same with a profile", 10.0f, 1.0f, 12.0f, 5.0f, true, IRect(6, 4, 18, 16)},
      {"growing in place", 10.0f, 1.0f, 10.0f, 3.0f, false, IRect(6, 6, 14, 14)},
      {"the start disc contains the end disc", 10.0f, 5.0f, 12.0f, 1.0f, false, IRect::empty()},
      {"shrinking in place, with a profile", 10.0f, 3.0f, 10.0f, 1.0f, true, IRect::empty()},
      // Equal radii: the end cap is drawn before the band, which has no length here.
      {"the same disc twice", 10.0f, 3.0f, 10.0f, 3.0f, false, IRect(6, 6, 14, 14)},
  };
  const Profile profile(255);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap8> b = testsupport::filledBitmap8(30, 20, 0);
    IRect dirty;
    b->DrawLine(dirty, c.x0, 10.0f, c.r0, c.x1, 10.0f, c.r1, 1.0f, c.withProfile ? profile.entries : nullptr);
    EXPECT_EQ(dirty, c.dirty);
    if (c.dirty.isEmpty()) {
      EXPECT_TRUE(unchanged(*b, 0));
    } else {
      // The whole end disc, as DrawCircle1 would draw it.
      Ptr<wBitmap8> disc = testsupport::filledBitmap8(30, 20, 0);
      IRect discBox;
      disc->DrawCircle1(discBox, c.x1, 10.0f, c.r1, 1.0f, c.withProfile ? profile.entries : nullptr);
      EXPECT_EQ(testsupport::checksum(*b), testsupport::checksum(*disc));
    }
  }
}

TEST(wBitmap8DrawLine, DrawingKeepsTheLargerCoverage) {
  Ptr<wBitmap8> b = testsupport::filledBitmap8(30, 20, 0);
  b->FillRect(15, 6, 1, 1, 200);  // on the rim, where the line gives 127
  IRect dirty;
  b->DrawLine(dirty, 5.0f, 10.0f, 3.0f, 25.0f, 10.0f, 3.0f, 2.0f, nullptr);
  EXPECT_EQ(pixel(*b, 14, 6), 127);
  EXPECT_EQ(pixel(*b, 15, 6), 200);
}

// Each entry point refuses negative sizes with its own text and draws nothing; without a
// buffer the primitives report instead.
TEST(wBitmap8DrawLine, RefusalsAndTheirTraces) {
  const Profile profile(255);
  const uint8_t* p = profile.entries;
  struct Case {
    const char* what;
    std::function<IRect(wBitmap8&)> call;
    std::vector<std::string> traces;
  };
  // Wraps a call with a box that is not empty to begin with, so an empty result shows that the
  // method reset it. The inner lambda returns a copy, since its box is gone when it ends; the
  // wrapped ones spell out IRect& because a deduced return type would drop the reference.
  auto call = [](std::function<IRect&(wBitmap8&, IRect&)> f) {
    return [f](wBitmap8& b) {
      IRect dirty(1, 1, 2, 2);
      return f(b, dirty);
    };
  };
  // DrawLine picks the entry point by the radii and the profile, so its refusals come with four
  // different texts. The dab refuses silently and before its table is used, which is why a null
  // table will do.
  const std::vector<Case> kCases = {
      {"DrawCircle1, r < 0",
       call([](wBitmap8& b, IRect& d) -> IRect& { return b.DrawCircle1(d, 5, 5, -1, 1, nullptr); }),
       {"E QX:CalcBitmap: DrawCircle1 1"}},
      {"DrawCircle1, w < 0",
       call([=](wBitmap8& b, IRect& d) -> IRect& { return b.DrawCircle1(d, 5, 5, 2, -1, p); }),
       {"E QX:CalcBitmap: DrawCircle1 1"}},
      {"DrawLine, equal radii < 0",
       call([](wBitmap8& b, IRect& d) -> IRect& { return b.DrawLine(d, 5, 5, -1, 9, 5, -1, 1, nullptr); }),
       {"E QX:CalcBitmap: DrawLineTo2 1"}},
      {"DrawLine, equal radii < 0, profile",
       call([=](wBitmap8& b, IRect& d) -> IRect& { return b.DrawLine(d, 5, 5, -1, 9, 5, -1, 1, p); }),
       {"E QX:CalcBitmap: drawLineTo2 1"}},
      {"DrawLine, one radius < 0",
       call([](wBitmap8& b, IRect& d) -> IRect& { return b.DrawLine(d, 5, 5, 2, 9, 5, -1, 1, nullptr); }),
       {"E QX:CalcBitmap: DrawLineTo 1"}},
      {"DrawLine, one radius < 0, profile",
       call([=](wBitmap8& b, IRect& d) -> IRect& { return b.DrawLine(d, 5, 5, -1, 9, 5, 2, 1, p); }),
       {"E QX:CalcBitmap: DrawLineToA 1"}},
      {"DrawLineTo2, w < 0",
       call([](wBitmap8& b, IRect& d) -> IRect& { return b.DrawLineTo2(d, 5, 5, 9, 5, 2, -1); }),
       {"E QX:CalcBitmap: DrawLineTo2 1"}},
      {"DrawLineTo, w < 0",
       call([](wBitmap8& b, IRect& d) -> IRect& { return b.DrawLineTo(d, 5, 5, 2, 9, 5, 3, -1); }),
       {"E QX:CalcBitmap: DrawLineTo 1"}},
      {"DrawLineToA, w < 0",
       call([=](wBitmap8& b, IRect& d) -> IRect& { return b.DrawLineToA(d, 5, 5, 2, 9, 5, 3, -1, p); }),
       {"E QX:CalcBitmap: DrawLineToA 1"}},
      {"DrawLineTo, NaN radius",
       call([](wBitmap8& b, IRect& d) -> IRect& { return b.DrawLineTo(d, 5, 5, NAN, 9, 5, 3, 1); }),
       {"E QX:CalcBitmap: DrawLineTo 1"}},
      {"AddCircle, r < 0",
       call([](wBitmap8& b, IRect& d) -> IRect& { return b.AddCircle(d, 5, 5, -1, 100, nullptr); }),
       {}},
  };
  TraceRecorder traces;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap8> b = testsupport::filledBitmap8(20, 12, 0);
    EXPECT_EQ(c.call(*b), IRect::empty());
    EXPECT_TRUE(unchanged(*b, 0));
    EXPECT_EQ(traces.take(), c.traces);
  }

  // The tapered calls check for the buffer themselves and report 2. Discs and equal radii leave
  // that to DrawGradationalCircle, and drawBand adds no second trace.
  Ptr<wBitmap8> none(new UnallocatedBitmap8());
  IRect dirty;
  EXPECT_EQ(none->DrawLineTo(dirty, 5, 5, 2, 9, 5, 3, 1), IRect::empty());
  EXPECT_EQ(none->DrawLineToA(dirty, 5, 5, 2, 9, 5, 3, 1, p), IRect::empty());
  EXPECT_EQ(traces.take(),
            (std::vector<std::string>{"E QX:CalcBitmap: DrawLineTo 2", "E QX:CalcBitmap: DrawLineToA 2"}));
  EXPECT_EQ(none->DrawCircle1(dirty, 5, 5, 2, 1, nullptr), IRect::empty());
  EXPECT_EQ(none->DrawLineTo2(dirty, 5, 5, 9, 5, 2, 1), IRect::empty());
  EXPECT_EQ(traces.take(), (std::vector<std::string>{"E QX:CalcBitmap: DrawGradationalCircle 1",
                                                     "E QX:CalcBitmap: DrawGradationalCircle 1"}));
}

TEST(wBitmap8AddCircle, ResetsTheBoxAndDabs) {
  const std::vector<uint8_t> full(65536, 255);
  Ptr<wBitmap8> b = testsupport::filledBitmap8(20, 20, 0);
  IRect dirty(0, 0, 1, 1);
  EXPECT_EQ(b->AddCircle(dirty, 10.0f, 10.0f, 4.0f, 128, full.data()), IRect(6, 6, 14, 14));
  EXPECT_EQ(pixel(*b, 10, 10), 128);
  // The disc's left edge at 30 - 4 = 26 is past the last column, 19, so nothing is left for the
  // box.
  EXPECT_EQ(b->AddCircle(dirty, 30.0f, 10.0f, 4.0f, 128, full.data()), IRect::empty()) << "off the bitmap";
}

// The trace does not stop the eraser. On a ramp from -1 to 3 even the centre is a quarter of the
// way along: 255 * (0 + 1) / 4 = 63, and distance 1 gives 127.
TEST(wBitmap8EraseCircle, NegativeSizesAreTracedAndStillErase) {
  TraceRecorder traces;
  Ptr<wBitmap8> b = testsupport::filledBitmap8(20, 20, 255);
  // A radius of -1 has no core; the ramp runs from -1 to 3.
  EXPECT_EQ(b->EraseCircle(10.0f, 10.0f, -1.0f, 4.0f), IRect(7, 7, 13, 13));
  EXPECT_EQ(rowValues(*b, 10, 6, 14), (std::vector<int>{255, 255, 191, 127, 63, 127, 191, 255}));
  EXPECT_EQ(traces.take(), std::vector<std::string>{"E QX:CalcBitmap: EraseCircle 1"});

  Ptr<wBitmap8> c = testsupport::filledBitmap8(20, 20, 100);
  EXPECT_EQ(c->EraseCircle(10.0f, 10.0f, 2.0f, 4.0f), IRect(4, 4, 16, 16));
  // 0 within 2; then trunc((d - 2) * 255 / 4) where lower than 100.
  EXPECT_EQ(rowValues(*c, 10, 4, 11), (std::vector<int>{100, 100, 100, 63, 0, 0, 0}));
  EXPECT_TRUE(traces.take().empty());
}

// Rows 7 .. 13 lie within 3 of the line and go to 0; rows 6 and 14, at distance 4, drop to 127.
// Near the end point disc and rim overlap on those rows, but the disc only lowers pixels to its
// ramp, which is 127 or more there, so the rim is not thinned twice.
TEST(wBitmap8EraseLineTo, ErasesTheBandAndTheEndDisc) {
  Ptr<wBitmap8> b = testsupport::filledBitmap8(30, 20, 255);
  EXPECT_EQ(b->EraseLineTo(10.0f, 10.0f, 3.0f, 20.0f, 10.0f, 3.0f, 2.0f), IRect(10, 5, 25, 15));
  for (int y = 0; y < 20; ++y) {
    SCOPED_TRACE(::testing::Message() << "row " << y);
    EXPECT_EQ(pixel(*b, 9, y), 255) << "the start disc is not erased";
    const int expected = y >= 7 && y <= 13 ? 0 : (y == 6 || y == 14 ? 127 : 255);
    EXPECT_EQ(rowValues(*b, y, 10, 21), std::vector<int>(11, expected));
  }
  EXPECT_EQ(rowValues(*b, 10, 21, 26), (std::vector<int>{0, 0, 0, 127, 255}));
}

// Unlike drawing, the same disc twice erases nothing: EraseLineTo has no equal-radius path that
// would apply the end disc by itself.
TEST(wBitmap8EraseLineTo, NestedOrCoincidingDiscs) {
  struct Case {
    const char* what;
    float x0, r0, x1, r1;
    IRect dirty;
  };
  const Case kCases[] = {
      {"the start disc contains the end disc", 10.0f, 5.0f, 13.0f, 1.0f, IRect::empty()},
      {"the same disc twice", 10.0f, 3.0f, 10.0f, 3.0f, IRect::empty()},
      {"shrinking in place", 10.0f, 3.0f, 10.0f, 2.0f, IRect::empty()},
      {"the end disc contains the start disc", 10.0f, 1.0f, 12.0f, 5.0f, IRect(6, 4, 18, 16)},
      {"growing in place", 10.0f, 1.0f, 10.0f, 3.0f, IRect(6, 6, 14, 14)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap8> b = testsupport::filledBitmap8(30, 20, 255);
    EXPECT_EQ(b->EraseLineTo(c.x0, 10.0f, c.r0, c.x1, 10.0f, c.r1, 1.0f), c.dirty);
    if (c.dirty.isEmpty()) {
      EXPECT_TRUE(unchanged(*b, 255));
    } else {
      Ptr<wBitmap8> disc = testsupport::filledBitmap8(30, 20, 255);
      disc->EraseCircle(c.x1, 10.0f, c.r1, 1.0f);
      EXPECT_EQ(testsupport::checksum(*b), testsupport::checksum(*disc));
    }
  }
}

TEST(wBitmap8EraseLineTo, NegativeSizesAreTracedAndWithoutBufferThePrimitivesReport) {
  TraceRecorder traces;
  Ptr<wBitmap8> b = testsupport::filledBitmap8(30, 20, 255);
  b->EraseLineTo(5.0f, 5.0f, 2.0f, 15.0f, 5.0f, 2.0f, -1.0f);
  EXPECT_EQ(traces.take(), std::vector<std::string>{"E QX:CalcBitmap: EraseLineTo 1"});

  Ptr<wBitmap8> none(new UnallocatedBitmap8());
  EXPECT_EQ(none->EraseLineTo(5.0f, 5.0f, 2.0f, 15.0f, 5.0f, 2.0f, 1.0f), IRect::empty());
  EXPECT_EQ(none->EraseCircle(5.0f, 5.0f, 2.0f, 1.0f), IRect::empty());
  // One core, two rims and one end disc for EraseLineTo, then the disc of EraseCircle: neither
  // method checks the buffer beforehand.
  EXPECT_EQ(traces.take(), (std::vector<std::string>{
                               "E QX:CalcBitmap: FillQuadrilateral 1",
                               "E QX:CalcBitmap: EraseGradationalQuadrilateral 1",
                               "E QX:CalcBitmap: EraseGradationalQuadrilateral 1",
                               "E wBitmap8: EraseGradationalCircle 1",
                               "E wBitmap8: EraseGradationalCircle 1",
                           }));
}

// Drawings at awkward positions, pinned by checksum: every build must produce these very
// pixels (the rules are single precision throughout, in SSE registers on every target).
TEST(wBitmap8Pixels, IdenticalInEveryBuild) {
  Profile outline(255);
  // Whole-number division makes the table the same in every build. It climbs to 126 at entry 299,
  // then from 127 at entry 300 to 127 + 128 = 255 at entry 1023, replacing what the constructor
  // set.
  for (int i = 0; i < 1024; ++i)
    outline.entries[i] = static_cast<uint8_t>(i < 300 ? i * 127 / 300 : 127 + (i - 300) * 128 / 723);
  std::vector<uint8_t> deposit(65536);
  // The root is cut to a whole number within 0 .. 255: entry 65535 gives 255.998 and so holds 255.
  for (int i = 0; i < 65536; ++i)
    deposit[static_cast<size_t>(i)] = static_cast<uint8_t>(std::sqrt(static_cast<float>(i)));
  struct Case {
    const char* what;
    std::function<void(wBitmap8&)> draw;
    uint32_t checksum;
  };
  const std::vector<Case> kCases = {
      {"soft disc",
       [](wBitmap8& b) {
         IRect d;
         b.DrawCircle1(d, 20.3f, 17.7f, 6.4f, 1.5f, nullptr);
       },
       1104949297u},
      {"soft disc with profile",
       [&](wBitmap8& b) {
         IRect d;
         b.DrawCircle1(d, 40.6f, 21.1f, 9.2f, 3.3f, outline.entries);
       },
       3975294596u},
      {"diagonal band",
       [](wBitmap8& b) {
         IRect d;
         b.DrawLine(d, 3.2f, 5.7f, 3.3f, 41.9f, 33.1f, 3.3f, 1.0f, nullptr);
       },
       1505390201u},
      {"steep band with profile",
       [&](wBitmap8& b) {
         IRect d;
         // Runs from right to left, so drawBand exchanges the ends; the length is mostly in y.
         b.DrawLine(d, 30.4f, 2.2f, 2.5f, 27.1f, 44.8f, 2.5f, 2.0f, outline.entries);
       },
       2689702681u},
      {"tapered piece",
       [](wBitmap8& b) {
         IRect d;
         b.DrawLine(d, 5.5f, 40.25f, 1.5f, 58.75f, 7.5f, 5.25f, 1.0f, nullptr);
       },
       19295871u},
      {"tapered piece with profile",
       [&](wBitmap8& b) {
         IRect d;
         b.DrawLine(d, 60.1f, 40.3f, 6.0f, 12.7f, 9.9f, 2.2f, 2.5f, outline.entries);
       },
       4218172283u},
      {"stroke then eraser",
       [](wBitmap8& b) {
         IRect d;
         // DrawLine draws no start disc, so the stroke opens with one of its own, as the eraser
         // does below.
         b.DrawCircle1(d, 8.0f, 24.0f, 4.0f, 1.0f, nullptr);
         b.DrawLine(d, 8.0f, 24.0f, 4.0f, 56.3f, 26.9f, 4.0f, 1.0f, nullptr);
         b.EraseCircle(30.2f, 10.1f, 5.5f, 1.0f);
         b.EraseLineTo(30.2f, 10.1f, 5.5f, 33.7f, 41.6f, 7.0f, 1.0f);
       },
       1872008684u},
      {"airbrush dabs",
       [&](wBitmap8& b) {
         IRect d;
         // The centres are about 4.6 apart with a radius of 7.5, so neighbouring dabs overlap and
         // accumulate.
         for (int i = 0; i < 12; ++i) b.AddCircle(d, 6.5f + 4.3f * i, 20.0f + 1.7f * i, 7.5f, 90, deposit.data());
       },
       3551989559u},
      {"select dot",
       [](wBitmap8& b) {
         IRect clip(-268435455, -268435455, 268435455, 268435455);
         b.FillGradationalCircle(31.3f, 23.6f, 0.0f, 5.0f, &clip);
       },
       1654406488u},
      {"pressure stroke",
       [](wBitmap8& b) {
         IRect d;
         // The previous contact, carried from step to step: a piece starts where, and as wide as,
         // the last one ended.
         float px = 2.0f, py = 24.0f, pr = 1.0f;
         b.DrawCircle1(d, px, py, pr, 1.0f, nullptr);
         // A wavering path with a changing width, made without the maths library.
         for (int i = 1; i <= 50; ++i) {
           const float x = 2.0f + 1.2f * static_cast<float>(i);
           const float y = 24.0f + 0.37f * static_cast<float>((i * 13) % 31 - 15);
           // Radii stay within 1 .. 4 and change at each step, so the equal-radius path is not
           // taken. At the last step x = 62 and the outer radius 5 reach past the right edge of
           // the 64 columns.
           const float r = 1.0f + 0.25f * static_cast<float>((i * 7) % 13);
           // The first step moves 1.41 while the radius grows by 1.75, so the end disc contains
           // the start disc and is drawn alone. The later steps move about 5 or more and draw
           // tapered pieces.
           b.DrawLine(d, px, py, pr, x, y, r, 1.0f, nullptr);
           px = x;
           py = y;
           pr = r;
         }
       },
       253904771u},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<wBitmap8> b = testsupport::filledBitmap8(64, 48, 0);
    c.draw(*b);
    EXPECT_EQ(testsupport::checksum(*b), c.checksum);
  }
}

}  // namespace
}  // namespace bitmap
}  // namespace quillora
