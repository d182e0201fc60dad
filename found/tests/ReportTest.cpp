// Report, message devices, DError and DException.
#include "found/report/DError.h"
#include "found/report/DFileMsgDevice.h"
#include "found/report/Report.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Records what reaches it.
class RecordingDevice : public DMsgDevice {
public:
  std::vector<std::string> lines;
  bool answer = false;

protected:
  void Write(const DString& text) override { lines.emplace_back(text.GetStr()); }
  bool Question(const DString& text, bool) override {
    lines.emplace_back(std::string("?") + text.GetStr());
    return answer;
  }
};

// Installs a device for the scope and restores the previous one.
struct DeviceScope {
  DMsgDevice* previous;
  explicit DeviceScope(DMsgDevice* d) : previous(Report::SetDeviceOut(d)) {}
  ~DeviceScope() { Report::SetDeviceOut(previous); }
};

std::vector<std::string> gCleanUps;
void CleanUpA(const char* text) { gCleanUps.push_back(std::string("A:") + text); }
void CleanUpB(const char* text) { gCleanUps.push_back(std::string("B:") + text); }

const char* kFrame =
    "Terminating error: X\nIf you need further information, please contact product support.\n\nProgram will abort !";

} // namespace

TEST(DError, AppendsTakesOverAndClears) {
  DError e;
  e.SetErrorMsg("a");
  e.SetErrorMsg("b %d", 2);
  EXPECT_TRUE(e.IsError());
  EXPECT_EQ(e.GetErrorMsg(), "a\nb 2");

  DError n;
  n.SetErrorMsg(nullptr);
  EXPECT_FALSE(n.IsError());
  n.SetErrorMsg("a");
  n.SetErrorMsg(nullptr);
  EXPECT_EQ(n.GetErrorMsg(true), "a\n");
  EXPECT_FALSE(n.IsError());

  DError x, y;
  x.SetErrorMsg("old");
  y.SetErrorMsg("e");
  x.GetError(y);
  EXPECT_EQ(x.GetErrorMsg(), "e");
  EXPECT_FALSE(y.IsError());
  x.GetError(static_cast<const DError*>(nullptr));
  EXPECT_EQ(x.GetErrorMsg(true), "e");
}

namespace {
void ForwardError(DError& e, const char* format, ...) {
  va_list args;
  va_start(args, format);
  e.SetErrorMsg(format, args);
  va_end(args);
}
} // namespace

TEST(DError, LiteralZeroArgumentIsFormattedNotTakenForAnArgumentList) {
  DError e;
  e.SetErrorMsg("code %d", 0);
  ForwardError(e, "%s %d", "next", 7);
  EXPECT_EQ(e.GetErrorMsg(true), "code 0\nnext 7");
}

TEST(DError, UncollectedErrorBecomesAWarningVerbatim) {
  RecordingDevice dev;
  DeviceScope scope(&dev);
  {
    DError e;
    e.SetErrorMsg("%s", "100%d done");
  }
  ASSERT_EQ(dev.lines.size(), 1u);
  EXPECT_EQ(dev.lines[0], "100%d done");
}

TEST(DException, ThrownByPointer) {
  try {
    DException::ThrowException(DString("socket closed"));
  } catch (DException* e) {
    EXPECT_EQ(e->GetDescription(), "socket closed");
    e->Delete();
    return;
  }
  FAIL();
}

TEST(Report, AnswersWithoutDevice) {
  DeviceScope scope(nullptr);
  EXPECT_TRUE(Report::UserQuestion(false, "q?"));
  EXPECT_EQ(Report::UserQuestionYesNoCancel("q?"), 1);
  EXPECT_EQ(Report::UserQuestionYesNoCancel(7), 6);
  EXPECT_EQ(Report::UserQuestionRslvCnflct("c", "k"), eRslvCnflctUnresolved);
  Report::TraceMessage(0, "nothing");
  Report::UserMessage("nothing");
}

TEST(Report, RulesForNullTextsAndTraceLevel) {
  RecordingDevice dev;
  DeviceScope scope(&dev);
  Report::UserWarning(static_cast<const char*>(nullptr));
  EXPECT_TRUE(dev.lines.empty());
  Report::UserMessage(static_cast<const char*>(nullptr));
  ASSERT_EQ(dev.lines.size(), 1u);
  EXPECT_EQ(dev.lines[0], "");
  EXPECT_FALSE(Report::UserQuestion(true, nullptr));
  EXPECT_EQ(Report::UserQuestionYesNoCancel(static_cast<const char*>(nullptr)), 0);

  dev.lines.clear();
  int saved = Report::TraceLevel();
  Report::TraceMessage(1, "t%d", 1);
  EXPECT_TRUE(dev.lines.empty());
  Report::TraceLevel() = 1;
  Report::TraceMessage(1, "t%d", 1);
  Report::TraceLevel() = saved;
  ASSERT_EQ(dev.lines.size(), 1u);
  EXPECT_EQ(dev.lines[0], "t1");

  dev.lines.clear();
  dev.answer = false;
  EXPECT_EQ(Report::UserQuestionYesNoCancel("yn"), 7);
  EXPECT_EQ(Report::UserQuestionRslvCnflct("clash", "k"), eRslvCnflctUnresolved);
  EXPECT_EQ(dev.lines.back(), "Unresolved conflict: clash");
}

TEST(Report, StringResourcesComeFromTheHostTable) {
  RecordingDevice dev;
  DeviceScope scope(&dev);
  Report::SetStringResources([](int id) -> const char* { return id == 5 ? "value %d" : nullptr; });
  Report::UserMessage(5, 42);
  Report::UserWarning(6);
  Report::SetStringResources(nullptr);
  ASSERT_EQ(dev.lines.size(), 2u);
  EXPECT_EQ(dev.lines[0], "value 42");
  EXPECT_EQ(dev.lines[1], "");
}

TEST(Report, FatalErrorInThrowModeRunsCleanUpsLastFirst) {
  RecordingDevice dev;
  DeviceScope scope(&dev);
  Report::ErrorMessage(nullptr); // returns, nothing happens
  EXPECT_TRUE(dev.lines.empty());

  gCleanUps.clear();
  Report::AddExitCleanUpFnct(CleanUpA);
  Report::AddExitCleanUpFnct(CleanUpB);
  Report::AddExitCleanUpFnct(CleanUpA);
  Report::RmvExitCleanUpFnct(CleanUpA); // only the first registration goes
  Report::SetExitType(Report::eErrorExitThrow);
  try {
    Report::ErrorMessage("%s", "X");
    FAIL() << "no exception";
  } catch (const CtiticalExcpt& e) {
    EXPECT_EQ(e.GetMessage(), "X");
  }
  Report::SetExitType(Report::eErrorExitTerminate);
  Report::RmvExitCleanUpFnct(CleanUpA);
  Report::RmvExitCleanUpFnct(CleanUpB);
  ASSERT_EQ(dev.lines.size(), 1u);
  EXPECT_EQ(dev.lines[0], kFrame);
  ASSERT_EQ(gCleanUps.size(), 2u);
  EXPECT_EQ(gCleanUps[0], std::string("A:") + kFrame);
  EXPECT_EQ(gCleanUps[1], std::string("B:") + kFrame);
}

TEST(Report, FatalErrorEndsTheProcessWithoutAtExitHandlers) {
  vyrtest::TempDir dir;
  static std::string marker;
  marker = dir / "atexit-ran";
  int status = vyrtest::RunInChild([] {
    std::atexit([] { vyrtest::WriteFile(marker, "x"); });
    Report::SetDeviceOut(nullptr);
    Report::ErrorMessage("X");
  });
  EXPECT_EQ(status, 94);
  EXPECT_EQ(vyrtest::ReadFile(marker), "");
}

TEST(Report, EnvironmentStack) {
  Report::PopEnvStr();
  EXPECT_EQ(Report::GetEnvName(), "");
  Report::PushEnvStr("outer");
  Report::PushEnvStr("inner");
  EXPECT_EQ(Report::GetEnvName(), "inner");
  Report::PopEnvStr();
  EXPECT_EQ(Report::GetEnvName(), "outer");
  Report::ClearEnvStr();
  EXPECT_EQ(Report::GetEnvName(), "");
}

TEST(Report, StdOutDeviceIsInstalledAtLoad) {
  EXPECT_NE(Report::GetStdOutDevice(), nullptr);
  EXPECT_EQ(Report::GetDeviceOut(), Report::GetStdOutDevice());
  auto* dev = new RecordingDevice;
  Report::SetDeviceOut(dev);
  delete dev;
  EXPECT_EQ(Report::GetDeviceOut(), nullptr) << "deleting the current device leaves Report without one";
  Report::SetDeviceOut(Report::GetStdOutDevice());
}

TEST(DFileMsgDevice, StreamLinesCarryTheEnvironmentString) {
  vyrtest::TempDir dir;
  std::string path = dir / "out.txt";
  FILE* f = std::fopen(path.c_str(), "w");
  {
    DFileMsgDevice dev(f);
    DeviceScope scope(&dev);
    Report::UserMessage("plain");
    Report::PushEnvStr("E");
    Report::UserWarning("w %d", 1);
    Report::ClearEnvStr();
    auto* echo = new RecordingDevice;
    dev.SetEchoDevice(echo);
    Report::UserMessage("echoed");
    ASSERT_EQ(echo->lines.size(), 1u);
    EXPECT_EQ(echo->lines[0], "echoed");
    EXPECT_TRUE(Report::UserQuestion(false, "q"));
  }
  std::fclose(f); // the device never closes a stream it was given
  EXPECT_EQ(vyrtest::ReadFile(path), "plain\r\nE : w 1\r\nechoed\r\nq\r\n");
}

TEST(DFileMsgDevice, EnforcedStdOutEchoExistsOnce) {
  DFileMsgDevice dev;
  dev.SetEnfrcStdOut(true);
  DMsgDevice* first = dev.GetEchoDevice();
  ASSERT_NE(first, nullptr);
  dev.SetEnfrcStdOut(true);
  EXPECT_NE(dev.GetEchoDevice(), nullptr);
  EXPECT_EQ(dev.GetEchoDevice()->GetEchoDevice(), nullptr);
  dev.SetEnfrcStdOut(false);
  EXPECT_EQ(dev.GetEchoDevice(), nullptr);
}
