// Test helper: a message device that records what it is given, installed for a scope.
#pragma once

#include "found/report/Report.h"

#include <string>
#include <vector>

class MsgCapture : public DMsgDevice {
public:
  MsgCapture() { pOld = Report::SetDeviceOut(this); }
  ~MsgCapture() override { Report::SetDeviceOut(pOld); }
  void UserWarning(const DString& text) override { warnings.emplace_back(text.GetStr()); }
  std::vector<std::string> warnings;
  std::vector<std::string> other;

protected:
  void Write(const DString& text) override { other.emplace_back(text.GetStr()); }
  bool Question(const DString&, bool dflt) override { return dflt; }

private:
  DMsgDevice* pOld;
};
