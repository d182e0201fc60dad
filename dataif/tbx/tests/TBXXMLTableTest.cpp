// TBXXMLTable: rows, cells, types and parameters written through the table interface.
#include "dataif/tbx/TBXXMLTable.h"

#include <gtest/gtest.h>

TEST(TBXXMLTable, ColumnsTypesAndParameters) {
  TBXXMLTable table;
  table.SetTblName("stats");
  table.AddParam("version", 3);
  table.AddParam("origin", "test");
  ASSERT_TRUE(table.InitTable(0, 4));
  struct {
    const char* name;
    int type;
    int xmlType;
  } cols[] = {{"none", 0, XMLTableDscr::eString},
              {"count", 1, XMLTableDscr::eInt},
              {"mean", 2, XMLTableDscr::eDouble},
              {"label", 3, XMLTableDscr::eString},
              {"odd", 9, XMLTableDscr::eInt}};
  for (const auto& c : cols) {
    ASSERT_TRUE(table.AddCol(c.name, static_cast<TBXColType>(c.type)));
    table.AddColParam("unit", c.name); // addresses the column just added
  }
  EXPECT_FALSE(table.AddCol(static_cast<const TBXColDef*>(nullptr)));

  XMLTable& xml = table.GetXMLTable();
  EXPECT_STREQ(xml.GetTableName().GetStr(), "stats");
  EXPECT_EQ(xml.GetParamInt("version"), 3);
  EXPECT_STREQ(xml.GetParamStr("origin").GetStr(), "test");
  ASSERT_EQ(table.GetNumCol(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(xml.GetCol(i)->GetType(), cols[i].xmlType) << cols[i].name;
    EXPECT_STREQ(xml.GetCol(i)->GetParamStr("unit").GetStr(), cols[i].name);
  }
}

TEST(TBXXMLTable, RowsAndWrites) {
  TBXXMLTable table;
  table.InitTable(0, 3);
  table.AddCol("a", eTBXColInt);
  table.AddCol("b", eTBXColDouble);
  table.AddCol("c", eTBXColString);
  EXPECT_FALSE(table.WriteInt(1)); // no row yet

  table.AddRow();
  table.AddRow(); // nothing written: still one row
  EXPECT_EQ(table.GetNumRow(), 1);
  EXPECT_TRUE(table.WriteInt(7));
  EXPECT_TRUE(table.WriteDouble(0.5));
  EXPECT_TRUE(table.WriteString("x;y"));
  EXPECT_FALSE(table.WriteInt(9)); // a fourth cell
  table.AddRow();
  EXPECT_TRUE(table.WriteInt(8));
  EXPECT_EQ(table.GetNumRow(), 2);

  XMLTable& xml = table.GetXMLTable();
  xml.MoveFrst();
  EXPECT_EQ(xml.GetRowValueInt(0), 7);
  EXPECT_DOUBLE_EQ(xml.GetRowValueDbl(1), 0.5);
  EXPECT_STREQ(xml.GetRowValueStr(2).GetStr(), "x;y");
  xml.MoveNext();
  EXPECT_EQ(xml.GetRowValueInt(0), 8);

  TBXXMLTable copy(table);
  table.Clear();
  EXPECT_EQ(table.GetNumRow(), 0);
  EXPECT_EQ(copy.GetNumRow(), 2);
}
