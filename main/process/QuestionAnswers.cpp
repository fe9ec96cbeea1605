/*
 * Keeps two sets of commands under one lock, the open questions and those among them answered Yes;
 * an answer can be taken once.
 */
#include "main/process/QuestionAnswers.h"

#include <mutex>
#include <set>

namespace main {

namespace {

struct Questions {
  std::mutex lock;
  std::set<int32_t> open;
  std::set<int32_t> answered;
};

Questions& questions() {
  static Questions all;
  return all;
}

}  // namespace

void questionAsked(int32_t command) {
  Questions& all = questions();
  std::lock_guard<std::mutex> hold(all.lock);
  all.open.insert(command);
  all.answered.erase(command);
}

void questionClosed(int32_t command) {
  Questions& all = questions();
  std::lock_guard<std::mutex> hold(all.lock);
  all.open.erase(command);
  all.answered.erase(command);
}

void answeredYes(int32_t command) {
  Questions& all = questions();
  std::lock_guard<std::mutex> hold(all.lock);
  // A Yes to a question that is not open is dropped, which keeps answered a subset of open.
  if (all.open.count(command)) all.answered.insert(command);
}

bool takeYes(int32_t command) {
  Questions& all = questions();
  std::lock_guard<std::mutex> hold(all.lock);
  // erase returns how many entries it removed, 1 or 0, so a second takeYes for the same answer
  // gives false.
  const bool yes = all.answered.erase(command) != 0;
  if (yes) all.open.erase(command);
  return yes;
}

}  // namespace main
