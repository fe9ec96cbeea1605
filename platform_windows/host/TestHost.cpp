/*
 * Plays the host in tests: it turns each call on the host interface into one line of text and
 * answers with results set beforehand. The operation code decides which variable arguments are
 * read and as what types; the finished line goes to record, and calls() hands out a copy of the
 * list. Most results come from answers_, keyed by function and code, and a pair that was not set
 * gives 0, so a test sets its answers before it runs the code that calls in. The lists, answers
 * and reply values share one mutex, which lets calls arrive on other threads than the test's.
 */
#include "platform_windows/host/TestHost.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "platform_windows/host/HostCodes.h"

namespace host {

namespace {

// Widened to one type, since INT_PTR is a different integer type in 32-bit and 64-bit builds.
std::string number(INT_PTR value) { return std::to_string(static_cast<long long>(value)); }

// A null pointer is written without quotes, which keeps it apart from a text that reads null.
std::string quoted(const wchar_t* text) {
  if (!text) return "null";
  return "\"" + CString(text).toUtf8() + "\"";
}

// Handles are marked with h and written in decimal, so 0x1A becomes h26; a null handle is plain 0.
std::string handle(const void* value) { return value ? "h" + number(reinterpret_cast<INT_PTR>(value)) : "0"; }

// Integer arguments travel as int; read them so. Each read is a statement of its own:
// the operands of one expression are read in no fixed order.
std::string ints(va_list& args, int count) {
  // The list is taken by reference so that the caller's position moves on too and it can read
  // further arguments afterwards. Each number brings its own leading space: 1 and 2 give " 1 2".
  std::string text;
  for (int i = 0; i < count; ++i) text += " " + number(va_arg(args, int32_t));
  return text;
}

}  // namespace

INT_PTR TestHost::query(int32_t code, ...) {
  va_list args;
  va_start(args, code);
  std::string call = "query " + number(code);
  INT_PTR result = answer(Answering::kQuery, code);
  switch (code) {
    case kQuerySetNumber: {
      const wchar_t* name = va_arg(args, const wchar_t*);
      // The name was read in a statement of its own, so it is taken from the list before the
      // integer that follows it.
      call += " " + quoted(name) + ints(args, 1);
      break;
    }
    case kQuerySetText: {
      const wchar_t* name = va_arg(args, const wchar_t*);
      const wchar_t* text = va_arg(args, const wchar_t*);
      call += " " + quoted(name) + " " + quoted(text);
      break;
    }
    case kQueryUpdateProgress:
      call += ints(args, 2);
      break;
    case kQueryApplyUpdate:
    case kQueryBaseAddress:
    case kQueryLanguageChanged:
      call += ints(args, 1);
      break;
    case kQueryCrashText:
      call += " " + quoted(va_arg(args, const wchar_t*));
      break;
    // The caller must pass a real string object, as its incoming text is recorded. A reply
    // replaces the text but leaves the result to answerQuery, unlike the host string below.
    case kQueryPatchFile: {
      CString* text = va_arg(args, CString*);
      call += " " + quoted(text->GetString());
      // This guard ends with the case's braces, before record locks the same mutex; std::mutex
      // cannot be locked twice by one thread.
      std::lock_guard<std::mutex> lock(mutex_);
      if (replyText_) *text = *replyText_;
      break;
    }
    case kQueryHostString: {
      call += ints(args, 1);
      CString* text = va_arg(args, CString*);
      call += " " + quoted(text->GetString());
      std::lock_guard<std::mutex> lock(mutex_);
      // A reply counts as handled and so overrides any result set for this code. It serves
      // whichever sub-code was asked for.
      if (replyText_) {
        *text = *replyText_;
        result = 1;
      }
      break;
    }
    // Other codes are recorded by number alone and their arguments stay unread.
    default:
      break;
  }
  va_end(args);
  record(call);
  return result;
}

void TestHost::setMainWindows(HWND main, HWND manager) { record("setMainWindows " + handle(main) + " " + handle(manager)); }

int32_t TestHost::notify(int32_t code, ...) {
  va_list args;
  va_start(args, code);
  std::string call = "notify " + number(code);
  if (code == kNotifyDiscovery) {
    // A query comes with neither pointer, a bye without the payload.
    const void* payload = va_arg(args, const void*);
    // The sockaddr_in's bytes: family, port, then the address in network order.
    const auto* from = va_arg(args, const uint8_t*);
    call += std::string(!from ? " query" : payload ? " announcement" : " bye");
    if (from) {
      const uint8_t* a = from + 4;
      call += " " + number(a[0]) + "." + number(a[1]) + "." + number(a[2]) + "." + number(a[3]);
    }
  }
  va_end(args);
  record(call);
  return static_cast<int32_t>(answer(Answering::kNotify, code));
}

void TestHost::setAdviceWindow(HWND advice) { record("setAdviceWindow " + handle(advice)); }

int32_t TestHost::box(int32_t type, ...) {
  va_list args;
  va_start(args, type);
  std::string call = "box " + number(type);
  switch (type) {
    case kBoxAdvice: {
      // Read as unsigned, because ints would write values from 0x80000000 up as negative:
      // 0xC0000000 has to appear as 3221225472.
      call += " " + std::to_string(va_arg(args, uint32_t));
      call += " " + quoted(va_arg(args, const wchar_t*));
      call += ints(args, 3);
      break;
    }
    case kBoxConfirm:
      call += " " + quoted(va_arg(args, const wchar_t*));
      call += ints(args, 2);
      break;
    case kBoxNotice:
      call += " " + quoted(va_arg(args, const wchar_t*));
      call += ints(args, 1);
      break;
    case kBoxQuestion:
      call += " " + quoted(va_arg(args, const wchar_t*));
      call += ints(args, 2);
      // Subject and question are read one statement at a time, so their order is certain.
      call += " " + std::to_string(va_arg(args, uint32_t));
      call += " " + std::to_string(va_arg(args, uint32_t));
      break;
    default:
      break;
  }
  va_end(args);
  record(call);
  // Boxes have no settable answer.
  return 0;
}

void TestHost::setRecorderWindow(HWND recorder) { record("setRecorderWindow " + handle(recorder)); }

int32_t TestHost::recorder(int32_t code, ...) {
  va_list args;
  va_start(args, code);
  std::string call = "recorder " + number(code);
  switch (code) {
    case kRecorderStart:
      call += ints(args, 4);
      call += " " + quoted(va_arg(args, const wchar_t*));
      break;
    case kRecorderControl:
    case kRecorderSetState:
      call += ints(args, 2);
      break;
    case kRecorderProcess: {
      call += ints(args, 1);
      HANDLE* out = va_arg(args, HANDLE*);
      std::lock_guard<std::mutex> lock(mutex_);
      // Without a process set, the caller's variable keeps its value. The handle is handed on as
      // it is, not duplicated, so closing it closes the one the test gave.
      if (out && recorderProcess_) *out = recorderProcess_;
      break;
    }
    // These record the id alone; the out pointers that kRecorderArguments brings after it are
    // neither read nor filled.
    case kRecorderArguments:
    case kRecorderState:
    case kRecorderFailed:
      call += ints(args, 1);
      break;
    default:
      break;
  }
  va_end(args);
  record(call);
  return static_cast<int32_t>(answer(Answering::kRecorder, code));
}

void TestHost::answerRecorderProcess(HANDLE process) {
  std::lock_guard<std::mutex> lock(mutex_);
  recorderProcess_ = process;
}

void TestHost::setCastWindowCreator(WindowCreator creator, int32_t server, int32_t first, int32_t second) {
  // Whether there is a creator is recorded, not its address, which would differ between builds; it
  // is not called either.
  record("setCastWindowCreator " + std::string(creator ? "creator" : "null") + " " + number(server) + " " +
         number(first) + " " + number(second));
}

int32_t TestHost::cast(int32_t code, ...) {
  va_list args;
  va_start(args, code);
  std::string call = "cast " + number(code);
  // Stays 0 for codes other than kCastPoints and kCastServerRun, whatever answerCast set for them.
  int32_t result = 0;
  if (code == kCastPoints) {
    call += ints(args, 1);
    int32_t* count = va_arg(args, int32_t*);
    POINT* points = va_arg(args, POINT*);
    std::lock_guard<std::mutex> lock(mutex_);
    if (count) {
      call += " room " + number(*count);
      // The count is the caller's room on entry and the number of points on return: with three
      // points set, room for 2 gives 2 and room for 8 gives 3. A null array still gets the count.
      const int32_t n = std::min<int32_t>(*count, static_cast<int32_t>(castPoints_.size()));
      for (int32_t i = 0; i < n && points; ++i) points[i] = castPoints_[static_cast<size_t>(i)];
      *count = n;
    }
    // Comes from answerCastPoints, not from answerCast.
    result = castResult_;
  } else if (code == kCastServerRun) {
    call += ints(args, 1);
    result = static_cast<int32_t>(answer(Answering::kCast, code));
  } else if (code == kCastClientReport) {
    // pid, state, then for state 3 the count and that many centres.
    va_arg(args, int32_t);
    const int32_t state = va_arg(args, int32_t);
    const int32_t count = va_arg(args, int32_t);
    const POINT* centres = va_arg(args, const POINT*);
    // The process id differs from run to run, so the plain word pid takes its place and the
    // expected line stays fixed.
    call += " pid " + number(state) + " " + number(count);
    // The limit of 64 bounds the reading if the count is wrong; the server and session after the
    // centres are not recorded.
    for (int32_t i = 0; i < count && centres && i < 64; ++i) {
      call += " (" + number(centres[i].x) + "," + number(centres[i].y) + ")";
    }
  }
  va_end(args);
  record(call);
  return result;
}

void TestHost::setRemoteWindowCreator(WindowCreator creator) {
  record("setRemoteWindowCreator " + std::string(creator ? "creator" : "null"));
}

int32_t TestHost::remote(int32_t code, ...) {
  va_list args;
  va_start(args, code);
  std::string call = "remote " + number(code);
  switch (code) {
    case kRemoteRun:
      call += ints(args, 1);
      break;
    case kRemoteOwnsWindow:
      call += " " + handle(va_arg(args, HWND));
      break;
    case 4:  // pen, colour, clear level
      call += ints(args, 3);
      break;
    case 9:  // an upload: its file and 0, or null and the percent so far
    case 19: {
      const wchar_t* path = va_arg(args, const wchar_t*);
      call += " " + quoted(path) + ints(args, 1);
      break;
    }
    case 13: {  // the state word, by its bits
      // Room enough: a space, 0x, eight digits and the closing zero take 12 of the 16.
      char word[16];
      snprintf(word, sizeof word, " 0x%08x", static_cast<unsigned>(va_arg(args, int32_t)));
      call += word;
      break;
    }
    case 14: {  // the server's window and process
      HWND window = va_arg(args, HWND);
      call += " " + handle(window) + ints(args, 1);
      break;
    }
    default:
      break;
  }
  va_end(args);
  record(call);
  return static_cast<int32_t>(answer(Answering::kRemote, code));
}

std::vector<std::string> TestHost::calls() const {
  // The copy is made under the lock, so the test can go through it while other threads still add
  // calls.
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

void TestHost::clearCalls() {
  // Forgets the recorded lines alone; answers and replies stay set.
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
}

void TestHost::answerQuery(int32_t code, INT_PTR result) { setAnswer(Answering::kQuery, code, result); }

void TestHost::answerRecorder(int32_t code, int32_t result) { setAnswer(Answering::kRecorder, code, result); }

void TestHost::answerRemote(int32_t code, int32_t result) { setAnswer(Answering::kRemote, code, result); }

void TestHost::answerNotify(int32_t code, int32_t result) { setAnswer(Answering::kNotify, code, result); }

void TestHost::answerCast(int32_t code, int32_t result) { setAnswer(Answering::kCast, code, result); }

void TestHost::answerCastPoints(int32_t result, std::vector<POINT> points) {
  // Result and points change under one lock, and cast reads both under one, so a call cannot see
  // the new result with the old points.
  std::lock_guard<std::mutex> lock(mutex_);
  castResult_ = result;
  castPoints_ = std::move(points);
}

void TestHost::replyText(std::optional<CString> text) {
  // The text serves until it is replaced; an empty optional turns the replies off again.
  std::lock_guard<std::mutex> lock(mutex_);
  replyText_ = std::move(text);
}

void TestHost::record(std::string call) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(std::move(call));
}

void TestHost::setAnswer(Answering function, int32_t code, INT_PTR result) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces an earlier answer for the same pair, and is not used up by being read.
  answers_[{function, code}] = result;
}

INT_PTR TestHost::answer(Answering function, int32_t code) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Searched with find, as a lookup must not add an entry for a pair that was not set.
  const auto found = answers_.find({function, code});
  return found == answers_.end() ? 0 : found->second;
}

}  // namespace host
