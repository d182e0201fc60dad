// DFileMsgDevice: log lines, size limit, time stamps, reopening; StartLog and StopLog.
#include "found/report/DFileMsgDevice.h"

#include "found/report/Report.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>

namespace {

// Collects what reaches it, one entry per message.
class CollectDevice : public DMsgDevice {
public:
  std::string sText;

protected:
  void Write(const DString& text) override { sText += std::string(text.GetStr()) + "|"; }
  bool Question(const DString&, bool dflt) override { return dflt; }
};

} // namespace

TEST(DFileMsgDevice, CreatesMissingFolders) {
  vyrtest::TempDir tmp;
  std::string path = tmp / "logs/sub/app.log";
  DFileMsgDevice device(DFile(path.c_str()), false, 0, true);
  EXPECT_TRUE(device.IsPhysFile());
  device.UserMessage("hello");
  EXPECT_EQ(vyrtest::ReadFile(path), "hello\r\n");

  DFileMsgDevice fromText((tmp / "other\\x.log").c_str(), false, 0, false);
  fromText.UserMessage("x");
  EXPECT_EQ(vyrtest::ReadFile(tmp / "other/x.log"), "x\r\n");
  DFileMsgDevice none(static_cast<const char*>(nullptr), false, 0, false);
  EXPECT_FALSE(none.IsPhysFile());
  none.UserMessage("dropped");
}

TEST(DFileMsgDevice, SizeLimitEmptiesTheFileBeforeTheLine) {
  vyrtest::TempDir tmp;
  std::string path = tmp / "size.log";
  vyrtest::WriteFile(path, std::string(90, 'x'));
  DFileMsgDevice device(path.c_str(), false, 100, false);
  device.UserMessage("line of eighteen.."); // 18 + "\r\n" = 20 bytes; 90 + 20 > 100
  EXPECT_EQ(vyrtest::ReadFile(path), "line of eighteen..\r\n");
  device.UserMessage("second");
  EXPECT_EQ(vyrtest::ReadFile(path), "line of eighteen..\r\nsecond\r\n") << "below the limit lines are appended";

  // A line longer than the limit goes into the emptied file whole.
  std::string longLine(150, 'y');
  device.UserMessage(longLine.c_str());
  EXPECT_EQ(vyrtest::ReadFile(path), longLine + "\r\n");
}

TEST(DFileMsgDevice, LineLayoutWithTimeStampsAndEnvironment) {
  vyrtest::TempDir tmp;
  std::string path = tmp / "ts.log";
  Report::ClearEnvStr();
  {
    DFileMsgDevice device(path.c_str(), false, 0, true);
    device.SetUseTimeStamp(true, "P");
    device.UserMessage("text");
    EXPECT_TRUE(Report::GetEnvName().IsEmpty()) << "the time stamp is popped again";
    device.SetUseTimeStamp(false, nullptr);
    Report::PushEnvStr("E");
    device.UserMessage("plain");
    Report::PopEnvStr();
  }
  std::string text = vyrtest::ReadFile(path);
  std::regex line(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\] P : text\r\nE : plain\r\n)");
  EXPECT_TRUE(std::regex_match(text, line)) << text;
}

TEST(DFileMsgDevice, ReopensForAppendingAfterClose) {
  vyrtest::TempDir tmp;
  std::string path = tmp / "c.log";
  vyrtest::WriteFile(path, "old\r\n");
  DFileMsgDevice device(path.c_str(), true, 0, false);
  device.UserMessage("a");
  device.CloseFile();
  vyrtest::WriteFile(path, vyrtest::ReadFile(path) + "between\r\n");
  device.UserMessage("b");
  EXPECT_EQ(vyrtest::ReadFile(path), "old\r\na\r\nbetween\r\nb\r\n");

  // Overwrite empties the file; Question writes and answers yes.
  EXPECT_TRUE(device.SetFile(DFile(path.c_str()), 0, true));
  EXPECT_TRUE(device.UserQuestion("sure?", false));
  EXPECT_EQ(vyrtest::ReadFile(path), "sure?\r\n");
}

TEST(DFileMsgDevice, UnwritableFileWarnsAndRetries) {
  vyrtest::TempDir tmp;
  vyrtest::WriteFile(tmp / "blocker", "");
  CollectDevice collect;
  DMsgDevice* old = Report::SetDeviceOut(&collect);
  std::string path = tmp / "blocker/x.log"; // a file stands where the folder should be
  DFileMsgDevice device(path.c_str(), false, 0, false);
  Report::SetDeviceOut(old);
  EXPECT_EQ(collect.sText, "Cannot write " + path + "|");
  auto* echo = new CollectDevice;
  device.SetEchoDevice(echo);
  device.UserMessage("lost");
  EXPECT_EQ(echo->sText, "lost|") << "the echo device still gets the text";
}

TEST(DFileMsgDevice, EchoToStandardOutputIsReplacedNotAdded) {
  DFileMsgDevice device;
  device.SetEnfrcStdOut(true);
  DMsgDevice* first = device.GetEchoDevice();
  ASSERT_NE(first, nullptr);
  device.SetEnfrcStdOut(true);
  EXPECT_NE(device.GetEchoDevice(), nullptr);
  EXPECT_EQ(device.GetEchoDevice()->GetEchoDevice(), nullptr) << "one echo device, no chain";
  device.SetEnfrcStdOut(false);
  EXPECT_EQ(device.GetEchoDevice(), nullptr);
}

TEST(DFileMsgDevice, StartLogAndStopLogRestoreTheDevice) {
  vyrtest::TempDir tmp;
  CollectDevice collect;
  DMsgDevice* old = Report::SetDeviceOut(&collect);
  std::string path = tmp / "logs/run.log";

  Report::StopLog(); // without a log: nothing changes
  EXPECT_EQ(Report::GetDeviceOut(), &collect);

  ASSERT_TRUE(Report::StartLog(path.c_str(), true, false, true, false));
  EXPECT_NE(Report::GetDeviceOut(), &collect);
  EXPECT_TRUE(Report::IsLogging());
  Report::Log("t");
  Report::Log("t");
  Report::StopLog();
  EXPECT_EQ(Report::GetDeviceOut(), &collect);
  EXPECT_FALSE(Report::IsLogging());
  EXPECT_EQ(vyrtest::ReadFile(path), "1 : t\r\n2 : t\r\n");

  // Appending continues the numbering; suppression keeps user texts out.
  ASSERT_TRUE(Report::StartLog(path.c_str(), false, true, true, false));
  Report::UserMessage("hidden");
  Report::UserWarning("hidden");
  EXPECT_TRUE(Report::UserQuestion(false, "ask"));
  Report::Log("t");
  Report::StopLog();
  EXPECT_EQ(vyrtest::ReadFile(path), "1 : t\r\n2 : t\r\n3 : t\r\n");
  Report::UserMessage("back");
  EXPECT_EQ(collect.sText, "back|");

  // A second log returns to the first one.
  std::string second = tmp / "second.log";
  ASSERT_TRUE(Report::StartLog(path.c_str(), true, false, false, false));
  DMsgDevice* firstLog = Report::GetDeviceOut();
  ASSERT_TRUE(Report::StartLog(second.c_str(), true, false, false, false));
  Report::StopLog();
  EXPECT_EQ(Report::GetDeviceOut(), firstLog);
  Report::StopLog();
  EXPECT_EQ(Report::GetDeviceOut(), &collect);
  Report::SetDeviceOut(old);
}

TEST(DFileMsgDevice, DeletingTheOutputDeviceLeavesNone) {
  DMsgDevice* old = Report::GetDeviceOut();
  auto* device = new DFileMsgDevice;
  Report::SetDeviceOut(device);
  delete device;
  EXPECT_EQ(Report::GetDeviceOut(), nullptr);
  Report::SetDeviceOut(old);
}
