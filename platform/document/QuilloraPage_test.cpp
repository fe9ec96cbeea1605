/*
 * Checks the page against fake objects and a fake pool. The record tests compare exact bytes and
 * make sure a damaged record never reaches the pool. The drawing tests read a log that the fakes
 * fill with name and mode. The editing tests build a page from a short layout string, run one
 * operation and compare the described result, while the tap tests use real coordinates to check
 * the order of hits and the scaling of radii.
 */
#include "platform/document/QuilloraPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/RecordError.h"
#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/document/PageTestSupport.h"

namespace quillora {
namespace document {
namespace {

using ByteVector = std::vector<uint8_t>;
using bitmap::testsupport::TraceRecorder;
using testsupport::describe;
using testsupport::FakeObject;
using testsupport::FakeObjectPool;
using testsupport::makeObjects;
using testsupport::ObjectList;

// Copies the record into a vector, which compares by content and which gtest can print when a test
// fails.
ByteVector bytesOf(const Bytes& b) { return ByteVector(b.data(), b.data() + b.size()); }

// Each object goes in at the current count, so the names in layout run from the bottom of the page
// to the top.
Ptr<QuilloraPage> pageOf(const std::string& layout) {
  Ptr<QuilloraPage> page = new QuilloraPage(1, 400, 300);
  for (const Ptr<FakeObject>& o : makeObjects(layout)) page->insert(page->count(), o);
  return page;
}

// Page 5 with its flag, 400 x 300, objects 0x1234 and -2.
const ByteVector kPage5 = {0x00, 0xC0, 0x80, 0,    0,    0,    0,    5,      // head, flag and id
                           0x43, 0xC8, 0,    0,    0x43, 0x96, 0,    0,      // 400 x 300
                           0,    0,    0,    2,                              // two objects
                           0,    0,    0,    0,    0,    0,    0x12, 0x34,   //
                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE};  //

TEST(QuilloraPageRecord, WritesFlagSizeAndObjectIds) {
  QuilloraPage page(5, 400, 300);
  page.setPageFlag(1);
  Ptr<FakeObject> a = FakeObject::make("a"), b = FakeObject::make("b");
  a->setId(0x1234);
  // A negative id shows that object ids keep all 64 bits: -2 ends the record as seven FF bytes and
  // FE.
  b->setId(-2);
  page.insert(0, a);
  page.insert(1, b);
  EXPECT_EQ(bytesOf(page.toBin()), kPage5);

  // Only the low 47 bits of the id are written; the flag has bit 47.
  QuilloraPage big(0xFFFFFFFFFFFF, 1, 1);
  const ByteVector bigRecord = bytesOf(big.toBin());
  // The id has 48 bits set and the page flag is 0. Masking to 47 bits turns the first id byte from
  // FF into 7F, so an oversized id cannot pass for a set flag.
  EXPECT_EQ(ByteVector(bigRecord.begin(), bigRecord.begin() + 8),
            (ByteVector{0x00, 0xC0, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// The flag shares its field with the id, so an id of exactly 5 shows that bit 47 was taken out
// again. Writing the page back must give the same bytes.
TEST(QuilloraPageRecord, ReadsBackThroughThePool) {
  FakeObjectPool pool;
  Ptr<QuilloraPage> page = QuilloraPage::read(kPage5.data(), static_cast<int32_t>(kPage5.size()), &pool);
  EXPECT_EQ(page->id(), 5);
  EXPECT_EQ(page->pageFlag(), 1);
  EXPECT_EQ(page->width(), 400.0f);
  EXPECT_EQ(page->height(), 300.0f);
  // The pool is asked once per id, in record order, and that order becomes the drawing order.
  EXPECT_EQ(pool.asked, (std::vector<int64_t>{0x1234, -2}));
  // The fake pool names its objects by decimal id: 0x1234 is 4660.
  EXPECT_EQ(describe(*page), "#4660 #-2");
  EXPECT_EQ(bytesOf(page->toBin()), kPage5);
}

// The ids are still parsed and checked, but with nothing to resolve them the page keeps only its
// id, flag and size.
TEST(QuilloraPageRecord, WithoutAPoolThePageHasNoObjects) {
  Ptr<QuilloraPage> page = QuilloraPage::read(kPage5.data(), static_cast<int32_t>(kPage5.size()), nullptr);
  EXPECT_EQ(page->count(), 0);
  EXPECT_EQ(page->width(), 400.0f);
  EXPECT_EQ(page->height(), 300.0f);
}

// One unknown id does not fail the read: the other object moves down to index 0, and the loss
// shows up only in the trace.
TEST(QuilloraPageRecord, AnIdThePoolCannotResolveIsTracedAndLeftOut) {
  FakeObjectPool pool;
  pool.missing = {0x1234};
  TraceRecorder trace;
  Ptr<QuilloraPage> page = QuilloraPage::read(kPage5.data(), static_cast<int32_t>(kPage5.size()), &pool);
  EXPECT_EQ(describe(*page), "#-2");
  EXPECT_EQ(trace.take(), std::vector<std::string>{"E QX: A object (4660) was Leaked in New Page !!!"});
}

TEST(QuilloraPageRecord, ReaderRefusesDamagedRecordsBeforeAskingThePool) {
  // Takes the bytes by value, so each case patches its own copy and kPage5 stays intact.
  const auto with = [](ByteVector bytes, size_t at, std::initializer_list<uint8_t> values) {
    for (uint8_t v : values) bytes[at++] = v;
    return bytes;
  };
  struct Case {
    const char* what;
    ByteVector record;
    const char* failure;
  };
  // Byte 1 carries the kind in its high half and the version in its low half: B0 is another kind,
  // C1 is version 1, and B1 shows that the kind is judged first. Fourteen bytes end inside the
  // height, which spans bytes 12 to 15. The count sits in bytes 16 to 19, and a count of 3 would
  // need 20 + 24 = 44 bytes where the record has 36.
  const Case kCases[] = {
      {"empty", {}, "bin is't Page"},
      {"a document record", with(kPage5, 1, {0xB0}), "bin is't Page"},
      {"a document record of version 1", with(kPage5, 1, {0xB1}), "bin is't Page"},
      {"version 1", with(kPage5, 1, {0xC1}), "Not support bin VERSION of Page"},
      {"ends inside the size", ByteVector(kPage5.begin(), kPage5.begin() + 14), "bin is truncated"},
      {"ends inside the last id", ByteVector(kPage5.begin(), kPage5.end() - 1), "bin is truncated"},
      {"count -1", with(kPage5, 16, {0xFF, 0xFF, 0xFF, 0xFF}), "bin is truncated"},
      {"count 0x80000000", with(kPage5, 16, {0x80, 0, 0, 0}), "bin is truncated"},
      {"count 3 with two ids", with(kPage5, 19, {3}), "bin is truncated"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    FakeObjectPool pool;
    const auto size = static_cast<int32_t>(c.record.size());
    try {
      QuilloraPage::read(c.record.data(), size, &pool);
      // Reached only if read returns, which for these records is itself the failure.
      ADD_FAILURE() << "read";
    } catch (const RecordError& e) {
      EXPECT_STREQ(e.text(), c.failure);
    }
    EXPECT_FALSE(QuilloraPage::fromBytes(c.record.data(), size, &pool));
    // One pool serves both calls, so this covers read and fromBytes together.
    EXPECT_TRUE(pool.asked.empty()) << "a damaged record resolved objects";
  }
}

TEST(QuilloraPage, CloneSharesTheObjectsUnderANewId) {
  Ptr<QuilloraPage> page = pageOf("p q");
  page->setPageFlag(1);
  Ptr<QuilloraPage> copy = page->clone();
  EXPECT_EQ(copy->id(), 0);
  EXPECT_EQ(copy->pageFlag(), 1);
  EXPECT_EQ(copy->width(), 400.0f);
  // Compares addresses, not contents: the clone must hold the very same object.
  EXPECT_EQ(copy->get(1).get(), page->get(1).get());
  copy->removeObject(0);
  EXPECT_EQ(page->count(), 2) << "the copy has its own list";
}

// The bounds differ by operation: with two objects, index 2 is out of range for setObject,
// removeObject and get, yet it is where insert appends, so insert is tried with 3 instead.
TEST(QuilloraPage, ListOperationsOutOfRangeChangeNothing) {
  Ptr<QuilloraPage> page = pageOf("p q");
  page->insert(3, FakeObject::make("x"));
  page->insert(-1, FakeObject::make("x"));
  page->insert(0, nullptr);
  page->setObject(2, FakeObject::make("x"));
  page->setObject(0, nullptr);
  EXPECT_FALSE(page->removeObject(2));
  EXPECT_FALSE(page->removeObject(-1));
  EXPECT_FALSE(page->get(2));
  EXPECT_FALSE(page->get(-1));
  EXPECT_EQ(describe(*page), "p q");

  // The valid calls in turn: p q becomes p q r, then o q r, and removing index 1 hands back q and
  // leaves o r.
  page->insert(2, FakeObject::make("r", 40, 0, 50, 10));
  page->setObject(0, FakeObject::make("o"));
  EXPECT_EQ(static_cast<FakeObject*>(page->removeObject(1).get())->name(), "q");
  EXPECT_EQ(describe(*page), "o r");

  RectF bounds;
  // r reaches to x = 50, so the union shows that the box of the last object counts too.
  EXPECT_EQ(page->getBounds(bounds), RectF(0, 0, 50, 10));
}

class QuilloraPageDrawTest : public ::testing::Test {
 protected:
  // p, q, r: q has flag 0x02 and is selected by owner 3, r by owner 2. Each reports the
  // area (10 i, 0)-(10 i + 5, 5) as drawn.
  void SetUp() override {
    page_ = pageOf("p q@3!2 r@2");
    for (int i = 0; i < 3; ++i) {
      FakeObject* o = object(i);
      o->log = &log_;
      o->drawn = IRect(10 * i, 0, 10 * i + 5, 5);
    }
  }
  // The cast holds because pageOf inserts nothing but FakeObject. The raw pointer stays valid as
  // long as the page keeps the object in its list.
  FakeObject* object(int i) { return static_cast<FakeObject*>(page_->get(i).get()); }

  Ptr<QuilloraPage> page_;
  std::vector<std::string> log_;
  Ptr<bitmap::wBitmap32> target_ = bitmap::wBitmap32::create(8, 8);
};

// The three reported boxes start at x = 0, 10 and 20 and are 5 wide, so their union is (0, 0)-(25,
// 5). With mask 2 only q is drawn, and the skipped p and r each add the whole clip.
TEST_F(QuilloraPageDrawTest, DrawsEveryObjectInItsModeAndReportsTheArea) {
  struct Case {
    const char* what;
    int owner;
    uint8_t mask;
    std::vector<std::string> drawn;
    IRect area;
  };
  const Case kCases[] = {
      {"owner 0, all: flag 0x02 in colour whatever its selection", 0, 0x80, {"p:0", "q:-1", "r:0"}, IRect(0, 0, 25, 5)},
      {"owner 2, all", 2, 0x80, {"p:2", "q:2", "r:2"}, IRect(0, 0, 25, 5)},
      {"mask 2: a skipped object counts as the whole clip", 2, 0x02, {"q:2"}, IRect(-1, -1, 99, 99)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    log_.clear();
    // Set anew for each case, since Draw replaces the clip with the area it drew.
    IRect area(-1, -1, 99, 99);
    EXPECT_EQ(page_->Draw(target_.get(), c.owner, c.mask, 0, Matrix23(), area, nullptr), 3);
    EXPECT_EQ(log_, c.drawn);
    EXPECT_EQ(area, c.area);
  }
}

TEST_F(QuilloraPageDrawTest, StopsAtAnObjectStillLoading) {
  object(1)->waiting = true;
  IRect area(-1, -1, 99, 99);
  EXPECT_EQ(page_->Draw(target_.get(), 0, 0x80, 0, Matrix23(), area, nullptr), 1);
  // q does not appear in the log, and neither does r: nothing above a waiting object may be drawn
  // before it, or the stacking would be wrong.
  EXPECT_EQ(log_, std::vector<std::string>{"p:0"});
  EXPECT_EQ(area, IRect(-1, -1, 99, 99)) << "area is left as given";

  // The caller resumes at that index once the data has come.
  object(1)->waiting = false;
  log_.clear();
  // The same area can be passed again because the stopped call left it as the clip. The result
  // covers only q and r, from x = 10; p's area from the first call is not in it.
  EXPECT_EQ(page_->Draw(target_.get(), 0, 0x80, 1, Matrix23(), area, nullptr), 3);
  EXPECT_EQ(log_, (std::vector<std::string>{"q:-1", "r:0"}));
  EXPECT_EQ(area, IRect(10, 0, 25, 5));
}

// A start equal to count is valid: the result is still count, but area becomes empty instead of
// staying the clip.
TEST_F(QuilloraPageDrawTest, FromTheEndDrawsNothing) {
  IRect area(0, 0, 8, 8);
  EXPECT_EQ(page_->Draw(target_.get(), 0, 0x80, 3, Matrix23(), area, nullptr), 3);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(area, IRect::empty());
}

// An operation of owner 2 on a page, with a list to extract into or paste from; its
// result as an int (0 for operations without one).
using EditOp = std::function<int(QuilloraPage&, QuilloraObjects&)>;

// One row of the table below. In a layout, @ gives the owner and ! the flags; @-1/2 is an object
// selected part by part with a part held by owner 2, and a name with a prime is a part separated
// from its object.
struct EditCase {
  const char* what;
  const char* page;
  const char* list;
  EditOp op;
  int result;
  const char* pageAfter;
  const char* listAfter;
};

// Each operation acts for owner 2, so objects marked @3 show what must be left alone. Page and
// list are both compared afterwards, which also catches an operation that changes the one it
// should not touch.
TEST(QuilloraPageSelection, OperationsOnOwnersSelection) {
  const Matrix23 shift(1, 0, 0, 1, 5, 5);
  // Wraps an operation that returns nothing so that it fits the table. f is captured by value
  // because the returned function outlives this call.
  const auto noResult = [](std::function<void(QuilloraPage&, QuilloraObjects&)> f) -> EditOp {
    return [f](QuilloraPage& p, QuilloraObjects& l) {
      f(p, l);
      return 0;
    };
  };
  const EditOp toBack = noResult([](QuilloraPage& p, QuilloraObjects&) { p.bringSelection(2, true); });
  const EditOp toFront = noResult([](QuilloraPage& p, QuilloraObjects&) { p.bringSelection(2, false); });
  // Deleting is a cut with no list to receive the objects.
  const EditOp remove = noResult([](QuilloraPage& p, QuilloraObjects&) { p.extractSelection(2, nullptr, false); });
  const EditOp cut = noResult([](QuilloraPage& p, QuilloraObjects& l) { p.extractSelection(2, &l, false); });
  const EditOp copy = noResult([](QuilloraPage& p, QuilloraObjects& l) { p.extractSelection(2, &l, true); });
  // Captures shift by reference, which holds because the operations run only within this test.
  const EditOp move = noResult([&](QuilloraPage& p, QuilloraObjects&) { p.transformSelection(2, shift); });
  const EditOp lock = noResult([](QuilloraPage& p, QuilloraObjects&) { p.setSelectionFlags(2, 0x01, false); });
  const EditOp unpin = noResult([](QuilloraPage& p, QuilloraObjects&) { p.setSelectionFlags(2, 0x02, true); });
  const EditOp selectAll = [](QuilloraPage& p, QuilloraObjects&) { return int(p.selectAll(2)); };
  const EditOp deselectAll = [](QuilloraPage& p, QuilloraObjects&) { return int(p.deselectAll(2)); };
  const EditOp hasSelection = [](QuilloraPage& p, QuilloraObjects&) { return int(p.hasSelection(2)); };
  const EditOp onlySelection = [](QuilloraPage& p, QuilloraObjects&) { return int(p.isOnlySelection(2)); };
  const EditOp lockState = [](QuilloraPage& p, QuilloraObjects&) { return p.getSelectionLockState(2); };
  const EditOp paste = [&](QuilloraPage& p, QuilloraObjects& l) { return int(p.insertObjects(&l, 2, &shift)); };
  const EditOp pasteInPlace = [](QuilloraPage& p, QuilloraObjects& l) { return int(p.insertObjects(&l, 2, nullptr)); };

  // For the cut, the list holds x, so each piece goes in at index 1: first s', then r, then p,
  // which gives x p r s'. Unpinning clears 0x02 from flags 3 and leaves 1, while the unselected q
  // keeps its 2. The mixed lock state is 1 from p plus 2 from q; r is locked but not selected and
  // adds nothing. The refused paste leaves out b as well, although only a collides.
  const EditCase kCases[] = {
      {"to back, one", "p q r@2", "", toBack, 0, "r@2 p q", ""},
      {"to back, two keep their order", "p q@2 r@2", "", toBack, 0, "q@2 r@2 p", ""},
      {"to back, another owner's selection stays", "p@3 q r@2", "", toBack, 0, "r@2 p@3 q", ""},
      {"to back, a selected part leaves the rest", "p q@-1/2 r", "", toBack, 0, "q'@2 p q r", ""},
      {"to front, two keep their order", "p@2 q@2 r", "", toFront, 0, "r p@2 q@2", ""},
      {"to front, a part and a whole", "p@2 q r@-1/2", "", toFront, 0, "q r p@2 r'@2", ""},
      {"delete", "p q@2 r@2", "", remove, 0, "p", ""},
      {"cut after what the list holds", "p@2 q r@2 s@-1/2", "x", cut, 0, "q s", "x p@2 r@2 s'@2"},
      {"copy", "p q@2", "", copy, 0, "p q@2", "q@2"},
      {"move: a selected part is inserted above the rest", "p@-1/2 q@3", "", move, 0, "p p'@2 q@3", ""},
      {"lock", "p@2 q r@-1/2 s@3", "", lock, 0, "p@2!1 q r r'@2!1 s@3", ""},
      {"unpin", "p@2!3 q!2", "", unpin, 0, "p@2!1 q!2", ""},
      {"select all releases pinned objects", "p q@2!2 r!2 s@3", "", selectAll, 1, "p@2 q!2 r!2 s@3", ""},
      {"select all with nothing to change", "p!2", "", selectAll, 0, "p!2", ""},
      {"deselect all of one owner", "p@2 q@3 r@-1/2", "", deselectAll, 1, "p q@3 r", ""},
      {"has selection", "p q@-1/2", "", hasSelection, 1, "p q@-1/2", ""},
      {"no selection", "p@3", "", hasSelection, 0, "p@3", ""},
      {"only selection", "p q r@2", "", onlySelection, 1, "p q r@2", ""},
      {"not the only selection", "p q@2 r@2", "", onlySelection, 0, "p q@2 r@2", ""},
      {"only selection of nothing", "p q", "", onlySelection, 0, "p q", ""},
      {"lock state mixed", "p@2!1 q@2 r!1", "", lockState, 3, "p@2!1 q@2 r!1", ""},
      {"lock state locked", "p@2!1 q", "", lockState, 1, "p@2!1 q", ""},
      {"lock state of nothing", "p!1", "", lockState, 0, "p!1", ""},
      {"paste on top, in order, selected by the paster", "p", "a@3 b", paste, 1, "p a@2 b@2", "a@3 b"},
      {"paste refused where the first object lands on an object", "p a", "a b", pasteInPlace, 0, "p a", "a b"},
      {"paste of nothing", "p", "", pasteInPlace, 1, "p", ""},
  };
  for (const EditCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // Built afresh for each row, since the operations change the page and its objects.
    Ptr<QuilloraPage> page = pageOf(c.page);
    ObjectList list;
    for (const Ptr<FakeObject>& o : makeObjects(c.list)) list.insert(list.count(), o);
    EXPECT_EQ(c.op(*page, list), c.result);
    EXPECT_EQ(describe(*page), c.pageAfter);
    EXPECT_EQ(describe(list), c.listAfter);
  }
}

// Guards the copy-on-write rule: stored shares its objects with page, so moving q on page by 100
// must leave stored's q at 20 to 30.
TEST(QuilloraPageSelection, EditsCloneSharedObjects) {
  Ptr<QuilloraPage> page = pageOf("p q@2");
  Ptr<QuilloraPage> stored = page->clone();
  page->transformSelection(2, Matrix23(1, 0, 0, 1, 100, 0));
  EXPECT_NE(page->get(1).get(), stored->get(1).get());
  EXPECT_EQ(page->get(0).get(), stored->get(0).get()) << "an unselected object is not copied";
  EXPECT_EQ(static_cast<FakeObject*>(stored->get(1).get())->box(), RectF(20, 0, 30, 10));
  EXPECT_EQ(static_cast<FakeObject*>(page->get(1).get())->box(), RectF(120, 0, 130, 10));
}

TEST(QuilloraPageSelection, PastedObjectsAreMovedCopies) {
  Ptr<QuilloraPage> page = pageOf("p");
  ObjectList clipboard;
  Ptr<FakeObject> a = FakeObject::make("a", 0, 0, 10, 10);
  clipboard.insert(0, a);
  const Matrix23 shift(1, 0, 0, 1, 5, 5);
  // The return value is asserted because the next line reads index 1, which exists only if the
  // paste happened.
  ASSERT_TRUE(page->insertObjects(&clipboard, 2, &shift));
  EXPECT_EQ(static_cast<FakeObject*>(page->get(1).get())->box(), RectF(5, 5, 15, 15));
  // The clipboard's own object must not move, or a second paste would start from the wrong place.
  EXPECT_EQ(a->box(), RectF(0, 0, 10, 10));
  // Pasting again on the same spot is refused; a step further on is taken.
  EXPECT_FALSE(page->insertObjects(&clipboard, 2, &shift));
  // Shifts by 15 in x where the first paste used 5, so the first object no longer lands on the
  // copy already there.
  const Matrix23 further(1, 0, 0, 1, 15, 5);
  EXPECT_TRUE(page->insertObjects(&clipboard, 2, &further));
  EXPECT_EQ(describe(*page), "p a@2 a@2");
}

// Two points must change nothing at all. The third closes a triangle that takes q, while r is
// passed over for its flag 0x02 before its shape is tested.
TEST(QuilloraPageSelection, LassoNeedsThreePointsAndPassesPinnedObjects) {
  Ptr<QuilloraPage> page = pageOf("p q r!2");
  CArray<QuilloraPoint> lasso;
  lasso.Add(QuilloraPoint{0, 15, -5});
  lasso.Add(QuilloraPoint{0, 60, 20});
  EXPECT_FALSE(page->selectInPolygon(lasso, 2));
  EXPECT_EQ(describe(*page), "p q r!2");
  lasso.Add(QuilloraPoint{1, 15, 20});
  EXPECT_TRUE(page->selectInPolygon(lasso, 2));
  EXPECT_EQ(describe(*page), "p q@2 r!2");
}

// Three overlapping objects: a (0..30), b (10..40), c (20..50) on x, all 0..10 on y;
// the view shows the page at twice its size.
class QuilloraPageTapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = new QuilloraPage(1, 400, 300);
    page_->insert(0, FakeObject::make("a", 0, 0, 30, 10));
    page_->insert(1, FakeObject::make("b", 10, 0, 40, 10));
    page_->insert(2, FakeObject::make("c", 20, 0, 50, 10));
  }
  // Taps for owner 2 with a selectMapping of scale 2 and a pointMapping of scale 1. The name says
  // which object changed but not whether it was selected or released, so the tests also look at
  // the page or tap again.
  std::string tap(float x, float y, float radius, bool includeLocked = true) {
    Ptr<QuilloraObject> o = page_->toggleSelectionAt(x, y, radius, 2, includeLocked, view_, Matrix23());
    return o ? static_cast<FakeObject*>(o.get())->name() : "-";
  }

  Ptr<QuilloraPage> page_;
  const Matrix23 view_{2, 0, 0, 2, 0, 0};
};

TEST_F(QuilloraPageTapTest, TogglePrefersReleasingThenTheTopMostObject) {
  // x = 25 lies in all three boxes, so the top-most object c is taken.
  EXPECT_EQ(tap(25, 5, 0), "c");
  EXPECT_EQ(tap(25, 5, 0), "c") << "a tap on the selection releases it";
  EXPECT_EQ(describe(*page_), "a b c");
  EXPECT_EQ(tap(5, 5, 0), "a");
  // a is selected and c lies above it at this point; the release still wins.
  EXPECT_EQ(tap(25, 5, 0), "a") << "releasing comes before selecting";
  // Near hits: a radius of 8 view pixels is 4 page units.
  EXPECT_EQ(tap(-3, 5, 8), "a");
  // 9 units from a's edge is beyond both radii, 8 for releasing and 4 for selecting.
  EXPECT_EQ(tap(-9, 5, 8), "-");
  EXPECT_EQ(describe(*page_), "a@2 b c") << "a miss changes nothing";
  // Releasing measures the radius by pointMapping (here 1:1): 8 page units.
  EXPECT_EQ(tap(-7, 5, 8), "a");
  EXPECT_EQ(describe(*page_), "a b c");
}

// c is never selectable and b only with includeLocked, so the first tap falls through to a. The
// second tap releases a again, which leaves the third free to select b.
TEST_F(QuilloraPageTapTest, TapSkipsObjectsByTheirFlags) {
  page_->get(2)->setFlags(QuilloraObject::kFlagTapSkips);
  page_->get(1)->setFlags(QuilloraObject::kFlagSelectAllSkips);
  EXPECT_EQ(tap(25, 5, 0, false), "a");
  EXPECT_EQ(tap(25, 5, 0, false), "a");
  EXPECT_EQ(tap(25, 5, 0, true), "b");
}

TEST_F(QuilloraPageTapTest, HitSelectionTestsWhereTheSelectionIsShown) {
  static_cast<FakeObject*>(page_->get(0).get())->selectBy(2);
  // The selection is shown moved by 100 page units: the tap is mapped back.
  const Matrix23 moved(1, 0, 0, 1, 100, 0);
  // 105 maps back to 5, inside a. The raw tap at 5 in the next check maps to -95 and misses,
  // although a's real box is there.
  EXPECT_TRUE(page_->hitSelection(2, 105, 5, 0, moved, view_));
  EXPECT_FALSE(page_->hitSelection(2, 5, 5, 0, moved, view_));
  // 133 maps back to 33, which is 3 past a's edge at 30; 135 gives 35, which is 5 past it. The
  // radius of 8 is 4 page units at scale 2.
  EXPECT_TRUE(page_->hitSelection(2, 133, 5, 8, moved, view_)) << "within 4 page units";
  EXPECT_FALSE(page_->hitSelection(2, 135, 5, 8, moved, view_));
  // The same point that hit for owner 2 must miss for an owner with no selection.
  EXPECT_FALSE(page_->hitSelection(3, 105, 5, 0, moved, view_));
}

// The radius is divided by the root of the determinant's absolute value; without that the root of
// -4 would not be a number and no near hit could work.
TEST_F(QuilloraPageTapTest, AMirroredViewMeasuresRadiiAsAnUnmirroredOne) {
  // Mirrored left to right at twice the size, and 1:1: determinants -4 and -1.
  const Matrix23 mirrored(-2, 0, 0, 2, 0, 0);
  const Matrix23 flipped(-1, 0, 0, 1, 0, 0);
  auto name = [](const Ptr<QuilloraObject>& o) { return o ? static_cast<FakeObject*>(o.get())->name() : "-"; };
  EXPECT_EQ(name(page_->toggleSelectionAt(-3, 5, 8, 2, true, mirrored, Matrix23())), "a") << "8 pixels are 4 units";
  EXPECT_TRUE(page_->hitSelection(2, -3, 5, 8, Matrix23(), mirrored));
  // 5 units from the edge lies beyond the 4 that the radius comes to, so mirroring does not widen
  // the reach.
  EXPECT_FALSE(page_->hitSelection(2, -5, 5, 8, Matrix23(), mirrored));
  // Releasing maps the tap through the flipped pointMapping: (3, 5) is (-3, 5) on the page.
  EXPECT_EQ(name(page_->toggleSelectionAt(3, 5, 8, 2, true, Matrix23(), flipped)), "a");
  EXPECT_EQ(describe(*page_), "a b c");
}

// The part of q that is selected belongs to owner 3. At (25, 5) the tap lies on the rest of q, and
// the early false keeps the radius of 100 from reaching p, which owner 2 does hold.
TEST(QuilloraPageSelectionParts, ATapOnAnUnselectedPartMissesTheSelection) {
  // q is selected part by part; (x, y) on the unselected rest of an object ends the
  // exact test.
  Ptr<QuilloraPage> page = pageOf("p@2 q@-1/3");
  const Matrix23 none;
  EXPECT_TRUE(page->hitSelection(2, 5, 5, 0, none, none));
  EXPECT_FALSE(page->hitSelection(2, 25, 5, 100, none, none));
}

}  // namespace
}  // namespace document
}  // namespace quillora
