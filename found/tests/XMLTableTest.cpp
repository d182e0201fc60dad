// XMLTable and XMLTableDscr: columns, cells, the XML form and merging.
#include "found/xml/XMLTable.h"

#include "found/xml/XMLNode.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>

namespace {

// Writes the table to XML text and reads it back into a fresh table.
XMLTable RoundTrip(const XMLTable& table) {
  std::unique_ptr<XMLNode> node(table.ToXMLNode("attr-table"));
  DString text = node->Save();
  std::unique_ptr<XMLNode> read(XMLNode::Create(text.GetStr(), nullptr));
  EXPECT_NE(read, nullptr) << text.GetStr();
  XMLTable back(nullptr);
  back.FromXMLNode(read.get());
  return back;
}

XMLTable ThreeColumns() {
  XMLTable table;
  table.AddCol("id", XMLTableDscr::eInt);
  table.AddCol("name", XMLTableDscr::eString);
  table.AddCol("value", XMLTableDscr::eDouble);
  return table;
}

} // namespace

TEST(XMLTable, DataTextIsSplitIntoRowsByColumnCount) {
  XMLTable table = ThreeColumns();
  XMLNode element("t");
  element.AddChld(table.GetTableDscr().ToXMLNode());
  element.AddChld("table-data")->SetSafeText("1;2;3;4");
  table.FromXMLNode(&element);
  ASSERT_EQ(table.GetRowCount(), 2);
  table.MoveLast();
  EXPECT_EQ(table.GetCurRow().GetSize(), 3);
  EXPECT_STREQ(table.GetRowValueStr(0).GetStr(), "4");
  EXPECT_STREQ(table.GetRowValueStr(1).GetStr(), "");
  EXPECT_STREQ(table.GetRowValueStr(2).GetStr(), "");
  EXPECT_FALSE(table.IsRowValue("name"));
  EXPECT_TRUE(table.IsRowValue("id"));
  EXPECT_STREQ(table.GetTableName().GetStr(), "") << "no table-name attribute";

  // Without a header the old columns read the data.
  XMLNode bare("t");
  bare.AddChld("table-data")->SetSafeText("a;b;c");
  table.FromXMLNode(&bare);
  EXPECT_EQ(table.GetColCount(), 3);
  ASSERT_EQ(table.GetRowCount(), 1);
  EXPECT_STREQ(table.GetRowValueStr("value").GetStr(), "c");
}

TEST(XMLTable, EveryCellTextRoundTrips) {
  XMLTable table = ThreeColumns();
  table.SetTableName("objects");
  table.SetParam("version", 3);
  const char* texts[] = {"a;b", "&smcl", "&amp;", "x & y; z", "<tag attr=\"v\">'", ";", "&", ""};
  for (const char* text : texts) {
    table.AddRow();
    table.SetRowValue("name", DString(text));
    table.SetRowValue("id", 7);
  }
  XMLTable back = RoundTrip(table);
  EXPECT_STREQ(back.GetTableName().GetStr(), "objects");
  EXPECT_EQ(back.GetParamInt("version"), 3);
  ASSERT_EQ(back.GetRowCount(), 8);
  int i = 0;
  for (back.MoveFrst(); back.Cont(); back.MoveNext(), ++i) {
    EXPECT_STREQ(back.GetRowValueStr("name").GetStr(), texts[i]);
    EXPECT_EQ(back.GetRowValueInt("id"), 7);
  }
  // Cells written by older files (";" escaped only) still read.
  EXPECT_STREQ(XMLTable::DecodeCell("a&smclb & c").GetStr(), "a;b & c");
}

TEST(XMLTable, DoublesUseAPointUnderAnyLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  // Where a comma locale is installed, it is in force for the checks below.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  XMLTable table = ThreeColumns();
  table.AddRow();
  table.SetRowValue(2, 0.1);
  EXPECT_STREQ(table.GetCurRow()[2].GetStr(), "0.1");
  EXPECT_DOUBLE_EQ(table.GetRowValueDbl("value"), 0.1);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(XMLTable, EmptyTablesAndEmptyCells) {
  XMLTable table;
  table.AddCol("only", XMLTableDscr::eString);
  table.AddRow();
  std::unique_ptr<XMLNode> node(table.ToXMLNode("t"));
  XMLNode* data = XMLNode::GetPath("table-data", node.get(), false);
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(data->GetSafeText().GetStr(), "");
  XMLTable back = RoundTrip(table);
  EXPECT_EQ(back.GetRowCount(), 0);

  XMLTable empty;
  empty.MoveFrst();
  EXPECT_FALSE(empty.Cont());
  EXPECT_FALSE(empty.IsRowValue(0));
  EXPECT_EQ(empty.GetParamInt("missing"), -1);
  EXPECT_STREQ(empty.GetParamStr("missing").GetStr(), "");
  // No current row: setters do nothing, getters give defaults.
  XMLTable cols = ThreeColumns();
  cols.SetRowValue(0, 5);
  EXPECT_EQ(cols.GetRowCount(), 0);
  EXPECT_EQ(cols.GetRowValueInt(0), 0);
  cols.AddRow();
  cols.SetRowValue("nothere", 5);
  EXPECT_EQ(cols.GetRowValueInt("nothere"), 0);
  EXPECT_EQ(cols.GetRowValueDbl(-1), 0.0);

  // A column number read from a file names no cell beyond the last column.
  std::unique_ptr<XMLNode> odd(XMLNode::Create("<t><table-header><Col type=\"int\" name=\"a\" Nr=\"2000000000\">"
                                               "</Col></table-header><table-data>5</table-data></t>",
                                               nullptr));
  ASSERT_NE(odd, nullptr);
  XMLTable read(nullptr);
  read.FromXMLNode(odd.get());
  ASSERT_EQ(read.GetRowCount(), 1);
  EXPECT_FALSE(read.IsRowValue("a"));
  read.SetRowValue(DString("a"), 7);
  EXPECT_EQ(read.GetRowValueInt(DString("a")), 0);
  EXPECT_EQ(read.GetCurRow().GetSize(), 1);
  EXPECT_EQ(read.GetRowValueInt(0), 5);
}

TEST(XMLTableDscr, ColumnsByPositionAndName) {
  XMLTableDscr dscr;
  dscr.AddCol("a", XMLTableDscr::eInt);
  dscr.AddCol("b", XMLTableDscr::eXML)->SetParam("unit", "px");
  XMLTableDscr::ColInfo* first = dscr.GetCol("a");
  XMLTableDscr::ColInfo* second = dscr.GetCol("b");
  EXPECT_EQ(first, second) << "one current column, re-aimed";
  EXPECT_STREQ(second->GetName().GetStr(), "b");
  EXPECT_EQ(second->GetType(), XMLTableDscr::eXML);
  EXPECT_EQ(second->GetIndex(), 1);
  EXPECT_STREQ(second->GetParamStr("unit").GetStr(), "px");
  EXPECT_EQ(second->GetParamInt("missing"), -1);

  dscr.AddCol("a", XMLTableDscr::eString);
  EXPECT_EQ(dscr.GetColCount(), 3);
  EXPECT_EQ(dscr.GetCol("a")->GetIndex(), 2) << "the newer column of a name is found";
  EXPECT_EQ(dscr.GetCol(0)->GetType(), XMLTableDscr::eInt);
  EXPECT_EQ(dscr.GetCol(3), nullptr);
  EXPECT_EQ(dscr.GetCol(-1), nullptr);
  EXPECT_EQ(dscr.GetCol("zz"), nullptr);

  std::unique_ptr<XMLNode> node(dscr.ToXMLNode());
  EXPECT_STREQ(node->GetName(), "table-header");
  EXPECT_STREQ(node->GetChldAt(1)->GetAttrStr("type").GetStr(), "XML");
  XMLTableDscr copy(dscr);
  EXPECT_TRUE(copy.Equal(dscr));
  copy.GetCol(1)->SetName("renamed");
  EXPECT_STREQ(dscr.GetCol(1)->GetName().GetStr(), "b") << "copies are deep";
  EXPECT_FALSE(copy.Equal(dscr));

  std::vector<std::string> names;
  XMLTableDscr::ColInfoItr itr(&dscr);
  for (itr.Frst(); itr.Cont(); itr.Next()) names.push_back(itr->GetName().GetStr());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "a"}));

  dscr.SetParam("keep", 1);
  dscr.Clear();
  EXPECT_EQ(dscr.GetColCount(), 0);
  EXPECT_EQ(dscr.GetParamInt("keep"), 1);
}

TEST(XMLTable, MergeAppendsRowsWithNewKeys) {
  XMLTable mine = ThreeColumns();
  XMLTable theirs = ThreeColumns();
  for (int id : {1, 2}) {
    mine.AddRow();
    mine.SetRowValue("id", id);
  }
  for (int id : {2, 3, 3, 4}) {
    theirs.AddRow();
    theirs.SetRowValue("id", id);
    theirs.SetRowValue("name", DString("from theirs"));
  }
  EXPECT_TRUE(mine.Merge(theirs, "id"));
  ASSERT_EQ(mine.GetRowCount(), 5);
  std::vector<int> ids;
  for (mine.MoveFrst(); mine.Cont(); mine.MoveNext()) ids.push_back(mine.GetRowValueInt("id"));
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 3, 4}));

  XMLTable other;
  other.AddCol("x", XMLTableDscr::eInt);
  other.AddCol("name", XMLTableDscr::eString);
  other.AddCol("value", XMLTableDscr::eDouble);
  other.AddRow();
  EXPECT_FALSE(mine.Merge(other, "id"));
  EXPECT_FALSE(mine.Merge(theirs, 9));
  EXPECT_TRUE(mine.Merge(theirs, 0));
  EXPECT_EQ(mine.GetRowCount(), 5);

  // Adding a column extends the rows; AddRow of a table moves to the first row.
  mine.AddCol("extra", XMLTableDscr::eString);
  mine.MoveLast();
  EXPECT_EQ(mine.GetCurRow().GetSize(), 4);
  XMLTable copy(mine);
  copy.AddRow(theirs);
  EXPECT_EQ(copy.GetRowCount(), 9);
  EXPECT_EQ(copy.GetRowValueInt("id"), 1);
}
