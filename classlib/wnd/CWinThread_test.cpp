// The message loop under Wine: PreTranslateMessage sees a key before the focused edit
// does and can keep it from it; Run ends with the WM_QUIT's code; an exception thrown
// while a message is looked at is traced and the loop goes on.
#include "classlib/wnd/CWinThread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "classlib/wnd/CEdit.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/CWnd.h"
#include "classlib/wnd/WndTestSupport.h"

namespace {

std::vector<std::wstring> logged;

std::wstring describe(const wchar_t* who, const MSG& msg) {
  switch (msg.message) {
    case WM_KEYDOWN:
      return std::wstring(who) + L" keydown " + std::to_wstring(msg.wParam);
    case WM_CHAR:
      return std::wstring(who) + L" char " + static_cast<wchar_t>(msg.wParam);
    default:
      return std::wstring(who) + L" other";
  }
}

class KeyEdit : public CEdit {
 protected:
  void OnKeyDown(UINT key, UINT, UINT) {
    logged.push_back(L"edit keydown " + std::to_wstring(key));
    Default();
  }
  void OnChar(UINT ch, UINT, UINT) {
    logged.push_back(std::wstring(L"edit char ") + static_cast<wchar_t>(ch));
    Default();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(KeyEdit, CEdit)
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
END_MESSAGE_MAP()

// Sees the keys of its children first and keeps F2 for itself.
class KeyWindow : public CWnd {
 public:
  KeyEdit edit;
  bool throwOnF3 = false;

  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR) return FALSE;
    logged.push_back(describe(L"window", *msg));
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F3 && throwOnF3) throw std::runtime_error("F3");
    return msg->message == WM_KEYDOWN && msg->wParam == VK_F2;
  }
};

class CWinThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logged.clear();
    ASSERT_TRUE(window.Create(nullptr, L"Keys", WS_POPUP | WS_VISIBLE, testsupport::shownArea(200, 60), nullptr, 0));
    ASSERT_TRUE(window.edit.Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 195, 30), &window, 10));
    window.edit.SetFocus();
    app.m_pMainWnd = &window;
  }
  void TearDown() override { window.DestroyWindow(); }

  // Posts the keys to the edit, as the focus window would get them, and a quit after
  // them, and runs the loop. (The display's focus itself may move to other programs.)
  int runWithKeys(std::initializer_list<UINT> keys) {
    for (UINT key : keys) PostMessageW(window.edit.m_hWnd, WM_KEYDOWN, key, 1);
    // A thread quit is taken only when the queue is empty: after the keys' characters.
    PostQuitMessage(7);
    return app.Run();
  }

  CWinApp app{L"Test"};
  KeyWindow window;
};

TEST_F(CWinThreadTest, PreTranslateMessageSeesTheKeyBeforeTheFocusedEdit) {
  EXPECT_EQ(runWithKeys({VK_F2, 'A'}), 7);
  const std::vector<std::wstring> expected = {
      L"window keydown " + std::to_wstring(VK_F2),  // kept: the edit never sees it
      L"window keydown 65",
      L"edit keydown 65",
      L"window char a",
      L"edit char a",
  };
  EXPECT_EQ(logged, expected);
  EXPECT_EQ(window.edit.GetWindowText(), CString(L"a"));
}

TEST_F(CWinThreadTest, AnExceptionInPreTranslateMessageIsTracedAndTheLoopGoesOn) {
  testsupport::TraceRecorder traces;
  window.throwOnF3 = true;
  EXPECT_EQ(runWithKeys({VK_F3, 'B'}), 7);
  EXPECT_TRUE(traces.contains(L"F3"));
  EXPECT_EQ(window.edit.GetWindowText(), CString(L"b"));
}

TEST(CWinThreadObject, BelongsToTheThreadThatMadeIt) {
  EXPECT_EQ(AfxGetThread(), nullptr);
  {
    CWinThread thread;
    EXPECT_EQ(AfxGetThread(), &thread);
    CWinThread* elsewhere = &thread;
    std::thread([&] { elsewhere = AfxGetThread(); }).join();
    EXPECT_EQ(elsewhere, nullptr);
  }
  EXPECT_EQ(AfxGetThread(), nullptr);
}

}  // namespace
