// A host for tests: it records every call of the host interface as one line of text,
// with the arguments the code takes decoded ("query 41 5 \"\"", "box 2 \"Sure?\" 32779 0"),
// and answers from tables the test fills. Codes whose arguments it does not know are
// recorded by code alone. Any thread.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "classlib/CString.h"
#include "platform_windows/host/SharedInterface.h"

namespace host {

class TestHost : public SharedInterface {
 public:
  INT_PTR query(int32_t code, ...) override;
  void setMainWindows(HWND main, HWND manager) override;
  int32_t notify(int32_t code, ...) override;
  void setAdviceWindow(HWND advice) override;
  int32_t box(int32_t type, ...) override;
  void setRecorderWindow(HWND recorder) override;
  int32_t recorder(int32_t code, ...) override;
  void setCastWindowCreator(WindowCreator creator, int32_t server, int32_t first, int32_t second) override;
  int32_t cast(int32_t code, ...) override;
  void setRemoteWindowCreator(WindowCreator creator) override;
  int32_t remote(int32_t code, ...) override;

  // The calls so far, oldest first.
  std::vector<std::string> calls() const;
  void clearCalls();

  // Answers of query and recorder by code; 0 for a code not listed.
  void answerQuery(int32_t code, INT_PTR result);
  void answerRecorder(int32_t code, int32_t result);
  // The handle recorder 7 writes to its caller (not owned; null: none is written).
  void answerRecorderProcess(HANDLE process);
  // Answers of remote by code; 0 for a code not listed.
  void answerRemote(int32_t code, int32_t result);
  // Answers of notify by code; 0 for a code not listed.
  void answerNotify(int32_t code, int32_t result);
  // Answers of cast 8 (the cast server's switch); 0 until set.
  void answerCast(int32_t code, int32_t result);
  // What cast 6 answers and the points it writes (as many as the caller has room for).
  void answerCastPoints(int32_t result, std::vector<POINT> points);
  // What query 41 and query 21 write into the caller's string (query 41 then returns 1);
  // unset: the string is left as it came and query 41 returns 0.
  void replyText(std::optional<CString> text);

 private:
  void record(std::string call);
  // The interface functions that answer from the table.
  enum class Answering { kQuery, kRecorder, kRemote, kNotify, kCast };
  void setAnswer(Answering function, int32_t code, INT_PTR result);
  INT_PTR answer(Answering function, int32_t code) const;

  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::map<std::pair<Answering, int32_t>, INT_PTR> answers_;
  std::optional<CString> replyText_;
  HANDLE recorderProcess_ = nullptr;
  int32_t castResult_ = 0;
  std::vector<POINT> castPoints_;
};

}  // namespace host
