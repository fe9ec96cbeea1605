/*
 * Builds DIALOGEX headers word by word and checks which ones assign takes and what the accessors
 * read from them. header writes the 26 fixed bytes and join appends the menu, class and title
 * fields, so a case can spoil one part and leave the rest well formed. The tests cover refusals
 * and their traces, a template cut at each shorter length, and header fields read and changed.
 */
#include "classlib/wnd/DialogTemplate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/wnd/WndTestSupport.h"

namespace {

using Bytes = std::vector<BYTE>;

void putWord(Bytes& bytes, WORD value) {
  bytes.push_back(static_cast<BYTE>(value & 0xFF));
  bytes.push_back(static_cast<BYTE>(value >> 8));
}
void putText(Bytes& bytes, const wchar_t* text) {
  for (; *text; ++text) putWord(bytes, static_cast<WORD>(*text));
  putWord(bytes, 0);
}

// The fixed part of a DIALOGEX header: version, signature, help id, ex style, style,
// item count and the four coordinates.
Bytes header(WORD version = 1, WORD signature = 0xFFFF) {
  Bytes bytes;
  putWord(bytes, version);
  putWord(bytes, signature);
  for (int i = 0; i < 4; ++i) putWord(bytes, 0);  // help id, ex style
  putWord(bytes, 0x0000);                         // style: WS_POPUP | WS_CAPTION
  // The low word went first, so the style reads back as 0x80C00000.
  putWord(bytes, 0x80C0);
  putWord(bytes, 0);                               // no items
  for (int i = 0; i < 4; ++i) putWord(bytes, 10);  // x, y, cx, cy
  return bytes;
}

// Appends one field per string: an empty one becomes a single zero word, one starting with 0xFFFF
// is written as it stands without an ending zero, and any other gets its terminator. A lone 0xFFFF
// thus gives an ordinal without its number.
Bytes join(Bytes bytes, const std::vector<std::wstring>& fields) {
  for (const std::wstring& field : fields) {
    if (field.empty()) {
      putWord(bytes, 0);
    } else if (field[0] == 0xFFFF) {
      for (wchar_t ch : field) putWord(bytes, static_cast<WORD>(ch));
    } else {
      putText(bytes, field.c_str());
    }
  }
  return bytes;
}

TEST(DialogTemplate, OnlyWholeDialogExTemplatesAreTaken) {
  const std::wstring ordinal = {0xFFFF, 0x0081};
  struct Case {
    const char* what;
    Bytes bytes;
    bool taken;
  };
  Bytes oldForm = header();  // DLGTEMPLATE starts with its style
  // Bytes 0 to 3 become the style 0x80C80000, low byte first, so the version word reads 0 instead
  // of 1.
  oldForm[0] = 0x00;
  oldForm[1] = 0x00;
  oldForm[2] = 0xC8;
  oldForm[3] = 0x80;
  const Case cases[] = {
      {"nothing", {}, false},
      {"old DIALOG form", join(oldForm, {L"", L"", L""}), false},
      {"version 2", join(header(2), {L"", L"", L""}), false},
      {"signature 0", join(header(1, 0), {L"", L"", L""}), false},
      {"header without its fields", header(), false},
      {"title not ended",
       [] {
         Bytes b = join(header(), {L"", L""});
         putWord(b, L'T');
         return b;
       }(),
       false},
      {"class ordinal cut off", join(header(), {L"", std::wstring(1, 0xFFFF)}), false},
      {"menu, class and title empty", join(header(), {L"", L"", L""}), true},
      {"class by ordinal", join(header(), {L"", ordinal, L"Title"}), true},
      {"menu and class by name", join(header(), {L"Menu", L"Class", L"Title"}), true},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so one refusal's trace is not counted in the next.
    testsupport::TraceRecorder traces;
    DialogTemplate dialogTemplate;
    EXPECT_EQ(dialogTemplate.assign(c.bytes.data(), c.bytes.size()) != FALSE, c.taken) << c.what;
    EXPECT_EQ(dialogTemplate.empty(), !c.taken) << c.what;
    EXPECT_EQ(traces.all().empty(), c.taken) << c.what << ": a refusal goes unreported";
  }
}

TEST(DialogTemplate, EveryCutOfATemplateIsRefused) {
  // 60 bytes: 26 fixed, 10 for Menu, 12 each for Class and Title. The longest cut, 59, leaves half
  // of the title's ending zero.
  const Bytes whole = join(header(), {L"Menu", L"Class", L"Title"});
  testsupport::TraceRecorder traces;
  for (size_t size = 0; size < whole.size(); ++size) {
    DialogTemplate dialogTemplate;
    EXPECT_FALSE(dialogTemplate.assign(whole.data(), size)) << size << " bytes";
  }
}

TEST(DialogTemplate, ClassNameAndHeaderFieldsAreReadFromTheBytes) {
  DialogTemplate byName;
  const Bytes named = join(header(), {L"Menu", L"Class", L"Title"});
  ASSERT_TRUE(byName.assign(named.data(), named.size()));
  EXPECT_STREQ(byName.className(), L"Class");
  EXPECT_EQ(byName.style(), static_cast<DWORD>(WS_POPUP | WS_CAPTION));

  DialogTemplate byOrdinal;
  const Bytes numbered = join(header(), {L"", std::wstring{0xFFFF, 0x0081}, L""});
  ASSERT_TRUE(byOrdinal.assign(numbered.data(), numbered.size()));
  EXPECT_EQ(byOrdinal.className(), MAKEINTRESOURCEW(0x81));

  DialogTemplate none;
  const Bytes plain = join(header(), {L"", L"", L""});
  ASSERT_TRUE(none.assign(plain.data(), plain.size()));
  EXPECT_EQ(none.className(), nullptr);
  // A frameless child copy, as a framed dialog's content makes it.
  none.setStyle((none.style() & ~(WS_POPUP | WS_CAPTION)) | WS_CHILD | WS_VISIBLE);
  none.setItemCount(3);
  // Reads the raw bytes rather than style(), so a wrong offset shared by getter and setter would
  // show. The top byte is widened first because shifting an int by 24 can reach its sign bit.
  EXPECT_EQ(none.data()[12] | none.data()[13] << 8 | none.data()[14] << 16 | static_cast<DWORD>(none.data()[15]) << 24,
            static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
  EXPECT_EQ(none.itemCount(), 3);
}

}  // namespace
