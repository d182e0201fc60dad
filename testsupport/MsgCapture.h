// A message device that records what Report hands it, installed for its scope.
#pragma once

#include "found/report/Report.h"

#include <mutex>
#include <string>
#include <vector>

namespace vyrtest {

class MsgCapture : public DMsgDevice {
public:
  explicit MsgCapture(bool install = true) : bInstalled(install) {
    if (install) pOld = Report::SetDeviceOut(this);
  }
  ~MsgCapture() override {
    if (bInstalled) Report::SetDeviceOut(pOld);
  }

  void UserMessage(const DString& t) override { Record(user, t); }
  void UserWarning(const DString& t) override { Record(warnings, t); }

  // Whether any message contains the text.
  bool Has(const std::string& part) {
    std::lock_guard<std::mutex> guard(mtx);
    for (const auto& m : all)
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> All() {
    std::lock_guard<std::mutex> guard(mtx);
    return all;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(mtx);
    user.clear();
    warnings.clear();
    other.clear();
    all.clear();
    text.clear();
  }

  std::vector<std::string> user;     // UserMessage
  std::vector<std::string> warnings; // UserWarning
  std::vector<std::string> other;    // every other kind, through Write
  std::vector<std::string> all;      // everything, in order
  std::string text;                  // everything, joined
  bool answer = true;                // answer to questions when answerDefault is false
  bool answerDefault = true;         // answer questions with their default

protected:
  void Write(const DString& t) override { Record(other, t); }
  bool Question(const DString& t, bool dflt) override {
    Record(other, t);
    return answerDefault ? dflt : answer;
  }

private:
  void Record(std::vector<std::string>& kind, const DString& t) {
    std::lock_guard<std::mutex> guard(mtx);
    kind.emplace_back(t.GetStr());
    all.emplace_back(t.GetStr());
    text += t.GetStr();
  }

  std::mutex mtx;
  DMsgDevice* pOld = nullptr;
  bool bInstalled;
};

} // namespace vyrtest
