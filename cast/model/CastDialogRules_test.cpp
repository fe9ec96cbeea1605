// The cast dialog's portable rules: typed addresses as the dialog reads them, the
// discovery event record, and the list of discovered servers under event sequences on
// a tick the test sets, and the rows of remembered addresses under clicks, drags and the
// wheel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cast/model/DiscoveredServers.h"
#include "cast/model/DiscoveryEvent.h"
#include "cast/model/TypedAddress.h"
#include "cast/model/TypedServerList.h"
#include "cast/model/TypedServers.h"
#include "classlib/MemoryProfileStore.h"
#include "platform/net/NetTestSupport.h"

namespace quillora::cast {
namespace {

using net::testsupport::LoopbackAdapters;

// Port texts follow the number forms of C: 0x1F90 is hexadecimal for 8080 and 010 is octal for 8,
// while 08 is refused because 8 is no octal digit.
TEST(TypedAddressTest, HostPortAndPathAsTyped) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
    const char* path;
  } cases[] = {
      {"192.168.1.20", true, "192.168.1.20", 2124, ""},  // the server's fixed port, not 80
      {"board-pc:8080/room", true, "board-pc", 8080, "/room"},
      {"127.0.0.1:0x1F90", true, "127.0.0.1", 8080, ""},
      {"  localhost : 010 ", true, "localhost", 8, ""},  // octal; blanks around
      {"host:", true, "host", 2124, ""},
      {"host:65535", true, "host", 65535, ""},
      {":8080", false, "", 0, ""},
      {"/x", false, "", 0, ""},
      {"", false, "", 0, ""},
      {"   ", false, "", 0, ""},
      {"127.0.0.1:70000", false, "", 0, ""},  // never cut to its low 16 bits
      {":0", false, "", 0, ""},
      {"host:0", false, "", 0, ""},
      {"host:80x", false, "", 0, ""},  // the whole port text must be a number
      {"host:0x", false, "", 0, ""},
      {"host:08", false, "", 0, ""},
      {"bad host", false, "", 0, ""},
      {"h\xC3\xA9te", false, "", 0, ""},
  };
  for (const Case& c : cases) {
    const TypedAddress a = splitTypedAddress(c.text);
    EXPECT_EQ(a.ok, c.ok) << c.text;
    // For a refused text only ok is checked; the empty host and port 0 in those rows do not say
    // what the result then holds.
    if (!c.ok) continue;
    EXPECT_EQ(a.host, c.host) << c.text;
    EXPECT_EQ(a.port, c.port) << c.text;
    EXPECT_EQ(a.path, c.path) << c.text;
  }
  // The longest DNS name in text form has 253 characters, so 254 are refused.
  EXPECT_FALSE(splitTypedAddress(std::string(254, 'a')).ok);
}

TEST(TypedAddressTest, OnlyDottedAddressesAndLocalhostNeedNoNameService) {
  struct Case {
    const char* host;
    bool literal;
    uint32_t address;
  } cases[] = {
      {"127.0.0.1", true, 0x7F000001u}, {"192.168.1.20", true, 0xC0A80114u}, {"LocalHost", true, 0x7F000001u},
      {"255.255.255.255", true, 0xFFFFFFFFu}, {"256.1.1.1", false, 0},     {"1.2.3", false, 0},
      {"1.2.3.4.5", false, 0},                {"1..2.3", false, 0},         {"board-pc", false, 0},
      {"0001.2.3.4", false, 0},               {"", false, 0},
  };
  for (const Case& c : cases) {
    uint32_t a = 0;
    EXPECT_EQ(literalHostAddress(c.host, &a), c.literal) << c.host;
    if (c.literal) {
      EXPECT_EQ(a, c.address) << c.host;
    }
  }
}

// The record as the host sends it: key = the address and port, padded.
std::vector<uint8_t> record(uint8_t last, uint16_t port, const std::u16string& name, bool terminated = true) {
  // 16 bytes of key, then 16 laid out like an IPv4 socket address: family 2 at bytes 16 and 17,
  // port at 18 and 19, address at 20 to 23, eight zeros. The port goes low byte first, so 2124
  // (0x084C) is written 4C 08. The name starts at byte 32.
  std::vector<uint8_t> out = {127, 0, 0, last, static_cast<uint8_t>(port), static_cast<uint8_t>(port >> 8),
                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, static_cast<uint8_t>(port),
                              static_cast<uint8_t>(port >> 8), 127, 0, 0, last, 0, 0, 0, 0, 0, 0, 0, 0};
  for (const char16_t c : name) {
    // The name is written as UTF-16 units, low byte first.
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  if (terminated) {
    out.push_back(0);
    out.push_back(0);
  }
  return out;
}

TEST(DiscoveryEventTest, RecordsReadOnlyWithinTheirBlock) {
  DiscoveryEvent e;
  // Pointer and size come from two equal temporaries; both live until the call has returned, so
  // the pointer stays valid while the record is read.
  ASSERT_TRUE(readDiscoveryEvent(record(2, 2124, u"Board A").data(), record(2, 2124, u"Board A").size(), &e));
  EXPECT_EQ(e.kind, DiscoveryEvent::Kind::kAnnouncement);
  EXPECT_EQ(e.name, u"Board A");
  EXPECT_EQ(e.port, 2124);
  EXPECT_EQ(e.ipv4, 0x7F000002u);
  EXPECT_EQ(DiscoveredServers::addressText(e.address), "127.0.0.2:2124");

  const std::vector<uint8_t> bye = record(2, 2124, u"");
  ASSERT_TRUE(readDiscoveryEvent(bye.data(), bye.size(), &e));
  EXPECT_EQ(e.kind, DiscoveryEvent::Kind::kGoodbye);
  // Both this record and the goodbye have an empty name; the query differs in its zero port and
  // zero last address byte.
  const std::vector<uint8_t> query = record(0, 0, u"");
  ASSERT_TRUE(readDiscoveryEvent(query.data(), query.size(), &e));
  EXPECT_EQ(e.kind, DiscoveryEvent::Kind::kQuery);

  // The goodbye record has 34 bytes, 32 before the name and 2 of terminator, so 33 bytes cut the
  // terminator in half.
  struct Bad {
    const char* what;
    std::vector<uint8_t> bytes;
  } bad[] = {
      {"33 bytes", std::vector<uint8_t>(bye.begin(), bye.begin() + 33)},
      {"no terminator inside", record(2, 2124, u"Board", false)},
      {"odd tail without terminator", [] {
         std::vector<uint8_t> r = record(2, 2124, u"B", false);
         // One zero byte is half a UTF-16 unit and must not pass for the terminator.
         r.push_back(0);
         return r;
       }()},
      {"another family", [] {
         std::vector<uint8_t> r = record(2, 2124, u"B");
         // The low byte of the family, where record() writes 2.
         r[16] = 23;
         return r;
       }()},
  };
  for (const Bad& b : bad) EXPECT_FALSE(readDiscoveryEvent(b.bytes.data(), b.bytes.size(), &e)) << b.what;
  // A size of 40 would be enough for a record, so the null pointer alone causes the refusal.
  EXPECT_FALSE(readDiscoveryEvent(nullptr, 40, &e));

  const std::vector<uint8_t> longName = record(2, 2124, std::u16string(500, u'n'));
  ASSERT_TRUE(readDiscoveryEvent(longName.data(), longName.size(), &e));
  // A name of 500 units is cut to the limit; the record itself is still accepted.
  EXPECT_EQ(e.name.size(), DiscoveryEvent::kMaxNameUnits);
}

// One step of a sequence: an event from server `from` (a name: an announcement, empty: a
// goodbye, from 0: a query), or a click on a row, at tick `at`.
struct Step {
  int at;
  uint8_t from;
  std::u16string name;
  // -99 marks a step that is an event. -1 could not serve as the mark, because it is itself a row
  // number that click() is tested with.
  int click = -99;
};

struct Expect {
  std::vector<std::u16string> names;
  std::u16string selected;
  bool told;  // the last step asked for 3101
};

class DiscoveredServersTest : public ::testing::Test {
 protected:
  bool run(const std::vector<Step>& steps) {
    // Overwritten at each step, so run() reports the last one alone. A click counts as told; for
    // an event it is what apply() returns.
    bool told = false;
    for (const Step& s : steps) {
      if (s.click != -99) {
        list.click(s.click);
        told = true;
        continue;
      }
      const std::vector<uint8_t> r = s.from ? record(s.from, 2124, s.name) : record(0, 0, u"");
      DiscoveryEvent e;
      EXPECT_TRUE(readDiscoveryEvent(r.data(), r.size(), &e));
      // The cast puts a negative tick just before the wrap: -1000 becomes 0xFFFFFC18. A query at
      // 4000 then finds an age of 5,000 ms, still within the 6,000 allowed, and the entry stays.
      told = list.apply(e, static_cast<uint32_t>(s.at), adapters);
    }
    return told;
  }
  std::vector<std::u16string> names() const {
    std::vector<std::u16string> n;
    for (const DiscoveredServer& s : list.entries()) n.push_back(s.name);
    return n;
  }

  LoopbackAdapters adapters{{LoopbackAdapters::unicast(0x7F000009u)}};  // this computer: 127.0.0.9
  DiscoveredServers list;
};

TEST_F(DiscoveredServersTest, EventSequences) {
  struct Case {
    const char* what;
    // A clicked row counts in the sorted list as it stands at that step: with Alpha and beta
    // listed, row 1 is beta, which came from server 2. In the 6,000 ms case the query at 6000
    // keeps beta, heard at 0, and the one at 6001 drops it. That returns false because beta was
    // not selected, whereas the goodbye of an unselected entry returns true.
    std::vector<Step> steps;
    Expect expect;
  } cases[] = {
      {"sorted by name, case aside",
       {{0, 2, u"beta"}, {10, 3, u"Alpha"}, {20, 4, u"gamma"}},
       {{u"Alpha", u"beta", u"gamma"}, u"", false}},
      {"re-announcing keeps the order",
       {{0, 2, u"beta"}, {10, 3, u"Alpha"}, {20, 4, u"gamma"}, {30, 3, u"Alpha"}, {40, 2, u"beta"}},
       {{u"Alpha", u"beta", u"gamma"}, u"", false}},
      {"a new name moves the entry and keeps it selected",
       {{0, 2, u"beta"}, {10, 3, u"Alpha"}, {20, 4, u"gamma"}, {30, 0, u"", 0}, {40, 3, u"zeta"}},
       {{u"beta", u"gamma", u"zeta"}, u"zeta", false}},
      {"a new server before the selected one keeps the highlight on it",
       {{0, 2, u"beta"}, {10, 0, u"", 0}, {20, 3, u"Alpha"}},
       {{u"Alpha", u"beta"}, u"beta", false}},
      {"a goodbye from the selected server clears the selection and tells the dialog",
       {{0, 2, u"beta"}, {10, 3, u"Alpha"}, {20, 0, u"", 1}, {30, 2, u""}},
       {{u"Alpha"}, u"", true}},
      {"a goodbye of another server keeps the selection, and still tells",
       {{0, 2, u"beta"}, {10, 3, u"Alpha"}, {20, 0, u"", 1}, {30, 3, u""}},
       {{u"beta"}, u"beta", true}},
      {"a goodbye of no entry changes nothing",
       {{0, 2, u"beta"}, {10, 0, u"", 0}, {30, 7, u""}},
       {{u"beta"}, u"beta", false}},
      {"over 6,000 ms silent goes at the next query",
       {{0, 2, u"beta"}, {3000, 3, u"Alpha"}, {6000, 0, u""}, {6001, 0, u""}},
       {{u"Alpha"}, u"", false}},
      {"silence goes only with a query",
       {{0, 2, u"beta"}, {9000, 3, u"Alpha"}},
       {{u"Alpha", u"beta"}, u"", false}},
      {"an expired selection tells the dialog",
       {{0, 2, u"beta"}, {100, 0, u"", 0}, {7000, 0, u""}},
       {{}, u"", true}},
      {"across a wrap of the tick",
       {{-1000, 2, u"beta"}, {4000, 0, u""}},
       {{u"beta"}, u"", false}},
      {"this computer's own address never shows",
       {{0, 9, u"Me"}, {10, 2, u"beta"}},
       {{u"beta"}, u"", false}},
      {"a click below the last row selects nothing",
       {{0, 2, u"beta"}, {10, 0, u"", 5}},
       {{u"beta"}, u"", true}},
  };
  for (const Case& c : cases) {
    // Entries and selection would otherwise carry over from the case before.
    list = DiscoveredServers();
    const bool told = run(c.steps);
    EXPECT_EQ(names(), c.expect.names) << c.what;
    EXPECT_EQ(list.selectedName(), c.expect.selected) << c.what;
    EXPECT_EQ(told, c.expect.told) << c.what;
  }
}

TEST_F(DiscoveredServersTest, TheSelectedTextIsTheAddressToConnectTo) {
  run({{0, 2, u"beta"}, {10, 3, u"Alpha"}, {20, 0, u"", 1}});
  EXPECT_EQ(list.selectedText(), "127.0.0.2:2124");
  // -1 leaves the selection alone, while a row number past the end clears it, as the last case of
  // EventSequences shows.
  list.click(-1);
  EXPECT_EQ(list.selectedText(), "127.0.0.2:2124");  // a click outside the rows keeps it
}

TEST_F(DiscoveredServersTest, TheTableIsBounded) {
  for (int i = 0; i < 100; ++i) {
    DiscoveryEvent e;
    const std::vector<uint8_t> r = record(static_cast<uint8_t>(i + 10), 2124, u"s");
    ASSERT_TRUE(readDiscoveryEvent(r.data(), r.size(), &e));
    list.apply(e, 0, adapters);
  }
  EXPECT_EQ(list.entries().size(), DiscoveredServers::kMaxEntries);
}

TEST_F(DiscoveredServersTest, AnUnreadableAdapterListSkipsTheOwnAddressCheck) {
  LoopbackAdapters unreadable = LoopbackAdapters::unreadable();
  DiscoveryEvent e;
  // Server 9 is hidden when the adapters can be read; here there is nothing to compare it with, so
  // it is listed.
  const std::vector<uint8_t> r = record(9, 2124, u"Me");
  ASSERT_TRUE(readDiscoveryEvent(r.data(), r.size(), &e));
  list.apply(e, 0, unreadable);
  EXPECT_EQ(list.entries().size(), 1u);
}

// Rows 20 high under a 26-high entry row, in a list 200 x 100: rows 0 to 3 show at first.
class TypedServerListTest : public ::testing::Test {
 protected:
  // H includes the entry row: 100 - 26 leaves 74 for the rows, which is three whole rows and part
  // of a fourth.
  static constexpr int R = 20, E = 26, W = 200, H = 100;
  void SetUp() override {
    // The latest address goes to the front, so the profile holds epsilon, delta, gamma, beta,
    // alpha.
    for (const wchar_t* a : {L"alpha", L"beta", L"gamma", L"delta", L"epsilon"}) rememberTypedServer(CString(a), profile);
  }
  // Call this before click(), which uses list unchecked. The rows are loaded here, so addresses
  // remembered later reach the profile but not the list.
  TypedServerList& made() {
    list = std::make_unique<TypedServerList>(profile);
    list->layout(R, E, H);
    return *list;
  }
  TypedServerList::Click click(int x, int y) {
    // Press and release at one point with no move between them, so it cannot turn into a drag.
    list->press(x, y);
    return list->release(x, y, W);
  }
  std::string stored() {
    std::string s;
    for (int i = 0; i < countTypedServers(profile); ++i) s += (i ? "," : "") + getTypedServer(profile, i).toUtf8();
    return s;
  }
  // Built in this order and destroyed in reverse: profile is given the address of store, and list
  // is made from profile, so neither may go before its user.
  MemoryProfileStore store;
  CProfile profile{&store};
  std::unique_ptr<TypedServerList> list;
};

TEST_F(TypedServerListTest, FirstClickSelectsSecondClickAtTheEndRemoves) {
  using C = TypedServerList::Click;
  TypedServerList& l = made();
  ASSERT_EQ(l.rows().size(), 5u);  // most recent first
  // Five rows are 100 high in a view of 74, so scrolling ends at 26.
  EXPECT_EQ(l.maxScroll(), 5 * R - (H - E));
  EXPECT_EQ(click(20, E + R + 5), C::kSelected);  // the second row
  EXPECT_EQ(l.selection(), 1);
  EXPECT_TRUE(l.selectionActive());
  EXPECT_EQ(l.text(), CString(L"delta"));
  EXPECT_EQ(click(20, E + R + 5), C::kNone);  // again, away from the row's end
  EXPECT_EQ(click(W - 3 * R / 2, E + R + 5), C::kNone);  // just short of it
  EXPECT_EQ(l.rows().size(), 5u);
  EXPECT_EQ(l.text(), CString(L"delta"));
  // The removing zone begins one and a half rows from the right edge: with W = 200, x = 170 does
  // nothing and x = 171 removes.
  EXPECT_EQ(click(W - 3 * R / 2 + 1, E + R + 5), C::kRemoved);
  EXPECT_EQ(l.rows().size(), 4u);
  EXPECT_EQ(stored(), "epsilon,gamma,beta,alpha");
  // With the selection gone, the next click at a row's end has to select first, so a quick double
  // click cannot remove two rows.
  EXPECT_EQ(l.selection(), TypedServerList::kNothing);
  EXPECT_TRUE(l.text().IsEmpty());
  // A first click at the end only selects.
  EXPECT_EQ(click(W - 2, E + 5), C::kSelected);
  EXPECT_EQ(stored(), "epsilon,gamma,beta,alpha");
  // Below the last row: nothing is picked.
  l.layout(R, E, 400);
  // Four rows end at 26 + 80 = 106, so y = 108 is inside the taller list but below them. The
  // earlier pick, epsilon, stays.
  EXPECT_EQ(click(20, E + 4 * R + 2), C::kNone);
  EXPECT_EQ(l.text(), CString(L"epsilon"));
}

TEST_F(TypedServerListTest, ARemovalLeavesAProfileThatChangedMeanwhileAlone) {
  TypedServerList& l = made();
  rememberTypedServer(CString(L"zeta"), profile);  // accepted elsewhere after loading
  // Row 0 is epsilon in the loaded rows but zeta in the profile by now. Deleting by row number
  // would take zeta, so the list loses its row and the profile keeps every entry.
  click(20, E + 5);
  EXPECT_EQ(click(W - 2, E + 5), TypedServerList::Click::kRemoved);
  EXPECT_EQ(l.rows().size(), 4u);
  EXPECT_EQ(stored(), "zeta,epsilon,delta,gamma,beta,alpha");
}

TEST_F(TypedServerListTest, DraggingBeyondHalfARowScrollsAndTheWheelStepsByRows) {
  using C = TypedServerList::Click;
  TypedServerList& l = made();
  const int maxScroll = l.maxScroll();
  struct Case {
    int dx, dy;
    bool drags;
    int scroll;
  };
  // The scroll carries over from case to case, as 0, 0, 11, 26, 0. The third case needs the 0
  // before it; the last two go past either end from wherever they start. Once a drag begins its
  // whole distance counts, so 11 up scrolls by 11, not by the 1 beyond the threshold.
  const Case cases[] = {
      {0, -R / 2, false, 0},       // exactly half a row: still a click
      {R / 2 + 1, 0, true, 0},     // sideways starts a drag too
      {0, -(R / 2 + 1), true, R / 2 + 1},
      {0, -400, true, maxScroll},  // held within range
      {0, 400, true, 0},
  };
  for (const Case& c : cases) {
    l.press(50, 60);
    EXPECT_EQ(l.move(50 + c.dx, 60 + c.dy), c.drags) << c.dx << "," << c.dy;
    EXPECT_EQ(l.scroll(), c.scroll) << c.dx << "," << c.dy;
    EXPECT_EQ(l.release(50 + c.dx, 60 + c.dy, W), c.drags ? C::kDragged : C::kSelected) << c.dx << "," << c.dy;
  }
  // 120 units are one row, and negative ones scroll down: from 0 to 20, then -240 would give 60
  // but is held at 26, and 60 units back are half a row, giving 16.
  l.wheel(-120);
  EXPECT_EQ(l.scroll(), R);
  l.wheel(-240);
  EXPECT_EQ(l.scroll(), maxScroll);
  l.wheel(60);
  EXPECT_EQ(l.scroll(), maxScroll - R / 2);
  l.wheel(1200);
  EXPECT_EQ(l.scroll(), 0);
  // A drag goes on from where the wheel left the rows.
  l.wheel(-120);
  l.press(50, 60);
  l.move(50, 60 + R / 2 + 1);
  // The wheel left the scroll at 20 and the drag goes 11 down, so 9 remains.
  EXPECT_EQ(l.scroll(), R - (R / 2 + 1));
  l.release(50, 60 + R / 2 + 1, W);
  l.wheel(1200);
  // A scrolled click picks the row under the pointer.
  l.wheel(-120);
  // y = 31 is 5 below the entry row; with 20 scrolled away that is 25 into the rows, which is row
  // 1.
  click(20, E + 5);
  EXPECT_EQ(l.selection(), 1);
}

TEST_F(TypedServerListTest, TheEditorsTextIsTheListsTextEscBringsBackTheEarlierOne) {
  TypedServerList& l = made();
  // Selecting epsilon first makes the empty text after the next click prove that text() has
  // changed over to the entry row.
  click(20, E + 5);
  EXPECT_EQ(click(20, 5), TypedServerList::Click::kEntry);
  EXPECT_EQ(l.selection(), TypedServerList::kEntryRow);
  EXPECT_TRUE(l.text().IsEmpty());  // the entry row's own text, empty so far
  // edited() shows in text() at once, while typed() changes with committed(). That gap is what
  // cancelled() uses to bring back the last committed text, or an empty one if there is none.
  l.edited(CString(L"board-pc"));
  EXPECT_EQ(l.text(), CString(L"board-pc"));
  EXPECT_TRUE(l.typed().IsEmpty());
  l.cancelled();
  EXPECT_TRUE(l.text().IsEmpty());
  l.edited(CString(L"board-pc:8080"));
  l.committed(CString(L"board-pc:8080"));
  EXPECT_EQ(l.typed(), CString(L"board-pc:8080"));
  l.edited(CString(L"other"));
  // Goes back to the committed board-pc:8080, not to the empty text from before it.
  l.cancelled();
  EXPECT_EQ(l.text(), CString(L"board-pc:8080"));
  // Picking a remembered row empties the entry row.
  click(20, E + 5);
  EXPECT_TRUE(l.typed().IsEmpty());
  EXPECT_EQ(l.text(), CString(L"epsilon"));
}

}  // namespace
}  // namespace quillora::cast
