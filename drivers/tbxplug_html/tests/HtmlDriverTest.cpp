// The HTML table writer loaded by the table manager: documents written through
// TBXFile, compared byte for byte.
#include "dataif/tbx/TBXDrvr.h"
#include "dataif/tbx/TBXFile.h"
#include "dataif/tbx/tests/TbxModules.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const char kHead[] = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"\r\n"
                     "        \"http://www.w3.org/TR/html4/strict.dtd\">\r\n"
                     "<html>\r\n"
                     "  <head>\r\n    <title>VYR html table generation v0.9</title>\r\n  </head>\r\n"
                     "  <body>\r\n"
                     "    <table border=\"1\" cellpadding=\"10\">\r\n";
const char kTail[] = "    </table>\r\n  </body>\r\n</html>";

std::string Cell(const std::string& text) { return "        <td align=\"center\" valign=\"middle\">" + text + "</td>\r\n"; }
std::string Row(const std::string& cells) { return "      <tr>\r\n" + cells + "      </tr>\r\n"; }

class HtmlDriverTest : public ::testing::Test {
protected:
  vyrtest::Sandbox box;
  tbxtest::TbxModules modules{VYR_DRIVER_DIR, {"tbxplug_html"}};
  std::string path = box / "table.htm";

  std::unique_ptr<TBXFile> Create() const {
    auto out = std::make_unique<TBXFile>(DFile(path.c_str()), "HTML", eFrmtAccessWrite, nullptr, nullptr);
    EXPECT_FALSE(out->IsError()) << out->GetErrorMsg().GetStr();
    return out;
  }
};

TEST_F(HtmlDriverTest, WritesTheTableAtClose) {
  auto out = Create();
  EXPECT_TRUE(out->InitTable(3, 2));
  for (const char* text : {"a", "b", "c", "d", "e", "f"}) EXPECT_TRUE(out->WriteString(text)) << text;
  EXPECT_FALSE(out->WriteString("g"));
  out->GetErrorMsg(true);
  EXPECT_EQ(vyrtest::ReadFile(path), "");
  EXPECT_TRUE(out->Close());
  EXPECT_EQ(vyrtest::ReadFile(path), kHead + Row(Cell("a") + Cell("b")) + Row(Cell("c") + Cell("d")) +
                                         Row(Cell("e") + Cell("f")) + kTail);
}

TEST_F(HtmlDriverTest, CellsAreEscapedAndShapedByColumnsAndRows) {
  auto out = Create();
  out->InitTable(0, 0);
  EXPECT_TRUE(out->AddCol("x", eTBXColString));
  EXPECT_TRUE(out->AddCol("y", eTBXColString));
  out->AddRow();
  EXPECT_TRUE(out->WriteString("<b>&\"q\"") && out->WriteInt(-5));
  out->AddRow();
  EXPECT_TRUE(out->WriteDouble(2.5) && out->WriteString("two\nlines"));
  out->AddRow();
  EXPECT_TRUE(out->WriteString(nullptr));
  EXPECT_TRUE(out->Close());
  EXPECT_EQ(vyrtest::ReadFile(path), kHead + Row(Cell("&lt;b&gt;&amp;&quot;q&quot;") + Cell("-5")) +
                                         Row(Cell("2.500000") + Cell("two\r\nlines")) +
                                         Row(Cell("") + "        <td></td>\r\n") + kTail);
}

TEST_F(HtmlDriverTest, TooManyColumnsLeaveAnEmptyFile) {
  vyrtest::WriteFile(path, "old");
  auto out = Create();
  out->InitTable(2, 1001);
  EXPECT_FALSE(out->WriteString("a"));
  out->GetErrorMsg(true);
  EXPECT_TRUE(out->Close());
  EXPECT_EQ(vyrtest::ReadFile(path), "");

  out = Create();
  out->InitTable(0, 3);
  EXPECT_TRUE(out->Close());
  EXPECT_EQ(vyrtest::ReadFile(path), std::string(kHead) + kTail);
}

TEST_F(HtmlDriverTest, AFailedWriteKeepsThePreviousFile) {
  vyrtest::WriteFile(path, "old");
  std::string error = box / "error.txt";
  int status = vyrtest::RunInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    auto out = Create();
    out->InitTable(100, 2);
    for (int i = 0; i < 200; ++i) out->WriteInt(i);
    bool ok = out->Close();
    vyrtest::WriteFile(error, out->GetErrorMsg(true).GetStr());
    _exit(ok ? 0 : 1);
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(vyrtest::ReadFile(path), "old");
  EXPECT_EQ(vyrtest::ReadFile(error), "Can't write file '" + path + "': File too large");
}

TEST_F(HtmlDriverTest, FormatAndStubs) {
  TBXDrvr* drvr = modules.Get("HTML_TABLE");
  ASSERT_NE(drvr, nullptr);
  EXPECT_EQ(drvr->GetFrmtCaps(0, 0), 0u);
  EXPECT_EQ(drvr->GetFrmtCaps(0, 1), 1u);
  EXPECT_STREQ(drvr->GetFrmt(0), "HTML");
  EXPECT_EQ(drvr->GetFrmt(1), nullptr);
  auto attr = tbxtest::TbxModules::Entry<const char* (*)(const char*)>(drvr, "TBX_DRVR_GetAttrString");
  EXPECT_STREQ(attr("TBX_Drvr_Info"), "VYR HTML table write driver v0.9");
  EXPECT_EQ(attr("tbx_drvr_id"), nullptr);
  EXPECT_EQ(attr("TBX_Drvr_Id "), nullptr);
  auto open = tbxtest::TbxModules::Entry<void* (*)(const char*, const char*)>(drvr, "TBX_DRVR_Open");
  vyrtest::WriteFile(path, "x");
  EXPECT_EQ(open(path.c_str(), nullptr), nullptr);
  EXPECT_STREQ(drvr->ReadString(nullptr, 0, 0, 0), "");
  // A folder that does not exist: no file, and the reason.
  std::string missing = box / "no/table.htm";
  EXPECT_EQ(drvr->CreateFile(missing.c_str(), nullptr), nullptr);
  EXPECT_STREQ(drvr->GetErrorMsg(true).GetStr(),
               ("Could not create attribute file '" + missing + "': Can't create file '" + missing +
                "': No such file or directory")
                   .c_str());
}

} // namespace
