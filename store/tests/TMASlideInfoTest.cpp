// TMASlideInfo: tables added from attribute-table files through the table
// interface, the slide properties file, and index handling.
#include "store/model/TMASlideInfo.h"

#include "dataif/tbx/tests/TbxTest.h"
#include "found/file/DFile.h"
#include "found/xml/XMLNode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tbxtest::Drivers;
using tbxtest::Sandbox;

// 3 columns and 2 data rows; one empty cell.
const char* kCores = "a:s;b:s;c:s\nx1;;z1\nx2;y2;z2\n";

} // namespace

TEST(TMASlideInfo, AddMetadataFromTableFiles) {
  Sandbox box;
  Drivers drivers{"tbxRead"};
  std::string path = box / "cores.csv";
  vyrtest::WriteFile(path, kCores);
  DFile file(path.c_str());

  TMASlideInfo slide;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(slide.AddMetadata(file, nullptr));
  ASSERT_EQ(slide.GetNumMD(), 3);
  EXPECT_STREQ(slide.GetMDFileName(0), "cores.csv");
  EXPECT_STREQ(slide.GetMDFileName(1), "cores.csv [2]");
  EXPECT_STREQ(slide.GetMDFileName(2), "cores.csv [3]");
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(slide.GetName(i), "cores");
  EXPECT_TRUE(slide.IsVsbl(0) && slide.IsNameVsbl(0));

  // Row 0 holds the column names, data row k grid row k + 1; empty cells are kept.
  EXPECT_STREQ(slide.GetMDValue(0, 0, 0), "a");
  EXPECT_STREQ(slide.GetMDValue(0, 0, 2), "c");
  EXPECT_STREQ(slide.GetMDValue(0, 1, 0), "x1");
  EXPECT_STREQ(slide.GetMDValue(0, 1, 1), "");
  EXPECT_STREQ(slide.GetMDValue(0, 2, 2), "z2");
  EXPECT_STREQ(slide.GetMDValue(0, 3, 0), "");

  ASSERT_TRUE(slide.AddMetadata(file, "Scores"));
  EXPECT_STREQ(slide.GetName(3), "Scores");
  EXPECT_STREQ(slide.GetMDFileName(3), "cores.csv [4]");

  // Unreadable and column-less files add nothing.
  std::string empty = box / "empty.csv";
  vyrtest::WriteFile(empty, "\n");
  EXPECT_FALSE(slide.AddMetadata(DFile(empty.c_str()), nullptr));
  EXPECT_FALSE(slide.AddMetadata(DFile((box / "missing.csv").c_str()), nullptr));
  EXPECT_EQ(slide.GetNumMD(), 4);
}

TEST(TMASlideInfo, SaveAndLoad) {
  Sandbox box;
  TMASlideInfo slide;
  slide.SetName(1, "second"); // creates table 0 with the defaults too
  ASSERT_EQ(slide.GetNumMD(), 2);
  slide.SetNameVsbl(0, false);
  slide.SetVsbl(1, false);
  slide.SetName(-1, "ignored");
  EXPECT_EQ(slide.GetNumMD(), 2);

  // Build cells through a stored file, as a slide written earlier would hold them.
  std::string path = box / "slide.xml";
  vyrtest::WriteFile(path,
                     "<TMA_Slide_Properties>"
                     "<Metadata_1 file_name=\"a.csv\" name=\"A\" is_name_visible=\"0\" is_visible=\"1\">"
                     "<item row=\"1\" col=\"2\" value=\"v12\"/><item row=\"0\" col=\"0\" value=\"v00\"/>"
                     "<item row=\"0\" col=\"1\" value=\"\"/><item row=\"1\" col=\"2\" value=\"later\"/></Metadata_1>"
                     "<Metadata_2 name=\"empty\"><item row=\"0\" col=\"0\" value=\"\"/></Metadata_2>"
                     "<other><item value=\"x\"/></other>"
                     "</TMA_Slide_Properties>");
  ASSERT_TRUE(slide.Load(DFile(path.c_str())));
  ASSERT_EQ(slide.GetNumMD(), 2);
  EXPECT_STREQ(slide.GetName(0), "A");
  EXPECT_FALSE(slide.IsNameVsbl(0));
  EXPECT_STREQ(slide.GetMDValue(0, 1, 2), "later");
  EXPECT_STREQ(slide.GetMDValue(0, 0, 0), "v00");
  EXPECT_STREQ(slide.GetMDFileName(1), "metadata");
  EXPECT_STREQ(slide.GetName(1), "metadata");
  EXPECT_STREQ(slide.GetMDValue(1, 0, 0), "x");

  std::string saved = box / "saved.xml";
  ASSERT_TRUE(slide.Save(DFile(saved.c_str())));
  XMLNode doc;
  ASSERT_TRUE(doc.Load(DFile(saved.c_str()), nullptr));
  EXPECT_STREQ(doc.GetName(), "TMA_Slide_Properties");
  ASSERT_EQ(doc.GetChldCount(), 2);
  EXPECT_STREQ(doc.GetChldAt(0)->GetName(), "Metadata_1");
  EXPECT_STREQ(doc.GetChldAt(1)->GetName(), "Metadata_2");
  XMLNode* items = doc.GetChldAt(0);
  ASSERT_EQ(items->GetChldCount(), 2); // in map order
  EXPECT_STREQ(items->GetChldAt(0)->GetAttrVal("value"), "v00");
  EXPECT_STREQ(items->GetChldAt(1)->GetAttrVal("value"), "later");

  TMASlideInfo back;
  ASSERT_TRUE(back.Load(DFile(saved.c_str())));
  EXPECT_EQ(back.GetNumMD(), 2);
  EXPECT_STREQ(back.GetMDValue(0, 1, 2), "later");
  EXPECT_FALSE(back.IsNameVsbl(0));

  // A file that does not parse leaves the tables as they were.
  vyrtest::WriteFile(path, "<TMA_Slide_Properties>");
  EXPECT_FALSE(back.Load(DFile(path.c_str())));
  EXPECT_EQ(back.GetNumMD(), 2);
}

TEST(TMASlideInfo, IndexesOutsideTheTables) {
  TMASlideInfo slide;
  slide.SetName(0, "A");
  slide.SetName(1, "B");
  slide.SetName(2, "C");
  for (int index : {-1, 3}) {
    EXPECT_STREQ(slide.GetName(index), "");
    EXPECT_FALSE(slide.IsVsbl(index));
    EXPECT_FALSE(slide.IsNameVsbl(index));
    EXPECT_STREQ(slide.GetMDFileName(index), "");
    EXPECT_STREQ(slide.GetMDValue(index, 0, 0), "");
    slide.RmvMD(index);
  }
  EXPECT_EQ(slide.GetNumMD(), 3);
  slide.RmvMD(0);
  ASSERT_EQ(slide.GetNumMD(), 2);
  EXPECT_STREQ(slide.GetName(0), "B");
  EXPECT_STREQ(slide.GetName(1), "C");

  TMASlideInfo copy;
  copy.Copy(&slide);
  copy.SetName(0, "changed");
  EXPECT_STREQ(slide.GetName(0), "B");
  copy.Clear();
  EXPECT_EQ(copy.GetNumMD(), 0);
}
