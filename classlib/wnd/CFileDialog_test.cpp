// File dialogs and message boxes go through the application's prompts: what the
// dialog asks for (filter, default extension, flags, owner) and what it gives back.
#include "classlib/wnd/CFileDialog.h"

#include <gtest/gtest.h>

#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/CWnd.h"
#include "classlib/wnd/WndTestSupport.h"

namespace {

using testsupport::ScriptedPrompts;

// Gives each test an application with scripted prompts and a main window, which serves as owner
// when a dialog or box names none.
class PromptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.SetPrompts(&prompts);
    // An assertion, since the owner checks would mean nothing without a window.
    ASSERT_TRUE(main.Create(nullptr, L"Main", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    app.m_pMainWnd = &main;
  }
  // Done here, while the application and the window object both still exist.
  void TearDown() override { main.DestroyWindow(); }

  CWinApp app{L"Quillora3 Reader"};
  ScriptedPrompts prompts;
  CWnd main;
};

TEST_F(PromptsTest, OpenDialogAsksWithItsFilterAndGivesThePathBack) {
  prompts.answerFile(L"C:\\Notes\\lesson one.pdf");
  CFileDialog open(TRUE, L"pdf", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, L"Acrobat (*.pdf)|*.pdf||");
  ASSERT_EQ(open.DoModal(), IDOK);
  EXPECT_EQ(open.GetPathName(), CString(L"C:\\Notes\\lesson one.pdf"));
  EXPECT_EQ(open.GetFileName(), CString(L"lesson one.pdf"));
  EXPECT_EQ(open.GetFileExt(), CString(L"pdf"));
  const auto asked = prompts.fileRequests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].open);
  // No parent was passed, so DoModal had to fall back to the main window.
  EXPECT_EQ(asked[0].owner, main.m_hWnd);
  // The length is spelled out because the text contains zeros: 15 characters, a zero, 5 characters
  // and a zero make 22.
  EXPECT_EQ(asked[0].filter, std::wstring(L"Acrobat (*.pdf)\0*.pdf\0", 22));
  EXPECT_EQ(asked[0].defaultExtension, L"pdf");
  // OFN_EXPLORER was not passed in; the constructor adds it.
  EXPECT_EQ(asked[0].flags & (OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER),
            static_cast<DWORD>(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER));
}

TEST_F(PromptsTest, SaveDialogOffersItsNameAndACancelGivesNothing) {
  CFileDialog save(FALSE, L"png", L"2024-05-01 10.00.00.png", OFN_HIDEREADONLY, L"PNG (*.png)|*.png", &main);
  // No file answer was queued, and the scripted prompts treat that as a cancel.
  EXPECT_EQ(save.DoModal(), IDCANCEL);
  const auto asked = prompts.fileRequests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(asked[0].open);
  EXPECT_EQ(asked[0].initialName, L"2024-05-01 10.00.00.png");
  // A filter written without its closing bars still ends.
  EXPECT_EQ(asked[0].filter, std::wstring(L"PNG (*.png)\0*.png\0", 18));
}

TEST_F(PromptsTest, MessageBoxesAreOwnedByTheMainWindowAndCarryTheAppName) {
  prompts.answerBox(IDYES);
  EXPECT_EQ(AfxMessageBox(L"Changes have not been saved. Do you want to continue?", MB_YESNO), IDYES);
  // Only the first box has a scripted answer, so this one reports IDCANCEL.
  EXPECT_EQ(main.MessageBox(L"NOT FOUND FILE", L"ERROR", MB_ICONWARNING), IDCANCEL);
  const auto boxes = prompts.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].owner, main.m_hWnd);
  // AfxMessageBox takes no caption here and uses the application's name, while the window's own
  // MessageBox passes its caption through.
  EXPECT_EQ(boxes[0].caption, L"Quillora3 Reader");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(boxes[1].text, L"NOT FOUND FILE");
  EXPECT_EQ(boxes[1].caption, L"ERROR");
}

TEST(Prompts, WithoutAnApplicationTheSystemAnswers) {
  // Uses no fixture, so no application object is alive, and those of earlier tests must have
  // withdrawn themselves.
  EXPECT_EQ(AfxGetApp(), nullptr);
  EXPECT_NE(dynamic_cast<SystemPrompts*>(&AfxGetPrompts()), nullptr);
}

}  // namespace
