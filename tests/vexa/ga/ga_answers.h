// Message boxes answered by their text, from any thread: queued answers go
// first, then the first rule whose part the text holds decides, else Yes.
// Every box is recorded.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/msgbox.h"

namespace ga_test {

struct AnswerRule {
  std::wstring part;
  int answer;
};

struct Answers {
  std::mutex lock;
  std::vector<AnswerRule> rules;
  std::deque<int> queue;
  std::vector<std::wstring> asked;
};

inline Answers &TheAnswers() {
  static Answers a;
  return a;
}

inline int AnswerByText(HWND, const TCHAR *text, const TCHAR *, UINT) {
  Answers &a = TheAnswers();
  std::lock_guard<std::mutex> g(a.lock);
  a.asked.push_back(text);
  if (!a.queue.empty()) {
    int answer = a.queue.front();
    a.queue.pop_front();
    return answer;
  }
  for (const AnswerRule &r : a.rules)
    if (std::wstring(text).find(r.part) != std::wstring::npos) return r.answer;
  return IDYES;
}

inline void SetRules(std::vector<AnswerRule> rules) {
  std::lock_guard<std::mutex> g(TheAnswers().lock);
  TheAnswers().rules = std::move(rules);
}

inline void QueueAnswer(int answer) {
  std::lock_guard<std::mutex> g(TheAnswers().lock);
  TheAnswers().queue.push_back(answer);
}

inline std::vector<std::wstring> Asked(void) {
  std::lock_guard<std::mutex> g(TheAnswers().lock);
  return TheAnswers().asked;
}

inline void ClearAsked(void) {
  std::lock_guard<std::mutex> g(TheAnswers().lock);
  TheAnswers().asked.clear();
}

inline bool Has(const std::vector<std::wstring> &texts, const std::wstring &part) {
  for (const std::wstring &t : texts)
    if (t.find(part) != std::wstring::npos) return true;
  return false;
}

// Installs the answers for its life and restores the handler before it.
class AnswerScope {
 public:
  AnswerScope() {
    SetRules({});
    TheAnswers().queue.clear();
    ClearAsked();
    previous_ = SetMessageBoxHandler(AnswerByText);
  }
  ~AnswerScope() { SetMessageBoxHandler(previous_); }

 private:
  MessageBoxHandler previous_ = nullptr;
};

}  // namespace ga_test
