// Conversion tables loaded from and saved to table files through the fake table driver.
#include "dataif/tbx/CnvrTbl.h"
#include "dataif/tbx/tests/FakeTableDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tbxtest::Cols;
using tbxtest::FakeDriver;
using tbxtest::Rows;

namespace {

std::vector<std::string> AttrNames(const CnvrTbl& table) {
  std::vector<std::string> names;
  for (int i = 0; i < table.GetNumAttr(); ++i) names.push_back(table.GetAttrDscr(i)->GetName().GetStr());
  return names;
}

int progressCalls = 0;
void CountProgress() { ++progressCalls; }

Rows Numbered(int count) {
  Rows rows;
  for (int i = 0; i < count; ++i) rows.push_back({std::to_string(i * 3 + 1), std::to_string(i) + ".5"});
  return rows;
}

} // namespace

TEST(CnvrTblLoad, SpecialColumnsAndColours) {
  FakeDriver fake;
  Cols cols = {{"ID", 1}, {"name", 3}, {"red", 1}, {"GREEN", 1}, {"Blue", 1}, {"Area", 2}};
  std::string path = fake.Make("full.fake", cols,
                               {{"4", "water", "153", "102", "51", "2.5"}, {"9", "forest", "1", "2", "3", "7.25"}});
  void* h = fake.Open(path);
  CnvrTbl table;
  ASSERT_TRUE(table.LoadTBX(&fake.drv, h, false, 0, nullptr));
  EXPECT_STREQ(table.GetDriver().GetStr(), "FAKE");
  EXPECT_EQ(AttrNames(table), (std::vector<std::string>{"ID", "name", "Area"}));
  EXPECT_TRUE(table.HasColorCols());
  EXPECT_STREQ(table.GetNameCol().GetStr(), "name");
  CnvrTblEntry* water = table.GetEntryFromID(4);
  ASSERT_NE(water, nullptr);
  EXPECT_STREQ(water->GetName().GetStr(), "water");
  EXPECT_EQ(water->GetClr(), 0x336699u);
  EXPECT_EQ(water->GetAttr(0).GetInt(), 4);
  EXPECT_DOUBLE_EQ(water->GetAttr(2).GetDbl(), 2.5);
  EXPECT_EQ(table.GetMinID(), 4);
  EXPECT_EQ(table.GetMaxID(), 9);
  const CnvrTblAttr* area = table.GetAttrDscrByName("Area");
  EXPECT_DOUBLE_EQ(area->GetMin(), 2.5);
  EXPECT_DOUBLE_EQ(area->GetMax(), 7.25);
  EXPECT_DOUBLE_EQ(area->GetRange(), 4.75);

  // Without Blue no colour column is special.
  Cols partial = {{"ID", 1}, {"name", 3}, {"red", 1}, {"GREEN", 1}, {"Area", 2}};
  std::string path2 = fake.Make("partial.fake", partial, {{"4", "water", "153", "102", "2.5"}});
  CnvrTbl plain;
  ASSERT_TRUE(plain.LoadTBX(&fake.drv, fake.Open(path2), false, 0, nullptr));
  EXPECT_FALSE(plain.HasColorCols());
  EXPECT_EQ(AttrNames(plain), (std::vector<std::string>{"ID", "name", "red", "GREEN", "Area"}));
  EXPECT_EQ(plain.GetEntryFromID(4)->GetClr(), 46080u);
  CnvrTbl generated;
  ASSERT_TRUE(generated.LoadTBX(&fake.drv, fake.Open(path2), true, 0, nullptr));
  EXPECT_NE(generated.GetEntryFromID(4)->GetClr(), 46080u);
}

TEST(CnvrTblLoad, NameColumnsIdsAndDuplicates) {
  FakeDriver fake;
  struct Case {
    Cols cols;
    const char* nameCol;
    std::vector<std::string> attrs;
  } cases[] = {
      {{{"Class_Name", 3}, {"NAME", 3}}, "NAME", {"Class_Name", "NAME"}},
      {{{"Classification", 3}, {"Class2", 3}}, "Classification", {"Classification", "Class2"}},
      {{{"Area", 2}, {"Area", 2}}, "", {"Area", "Area_2"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::vector<std::string> row(c.cols.size(), "x");
    std::string path = fake.Make("names" + std::to_string(n++) + ".fake", c.cols, {row, row, row});
    CnvrTbl table;
    ASSERT_TRUE(table.LoadTBX(&fake.drv, fake.Open(path), false, 0, nullptr));
    EXPECT_STREQ(table.GetNameCol().GetStr(), c.nameCol);
    EXPECT_EQ(AttrNames(table), c.attrs);
    // No id column: ids are the row numbers.
    EXPECT_EQ(table.GetNumEntry(), 3);
    EXPECT_NE(table.GetEntryFromID(2), nullptr);
    if (!*c.nameCol) {
      EXPECT_STREQ(table.GetEntryFromID(2)->GetName().GetStr(), "Entry 2");
    }
  }

  std::string dup = fake.Make("dup.fake", {{"ID", 1}, {"Name", 3}, {"V", 1}}, {{"7", "first", "1"}, {"7", "second", "2"}});
  CnvrTbl table;
  ASSERT_TRUE(table.LoadTBX(&fake.drv, fake.Open(dup), false, 0, nullptr));
  EXPECT_EQ(table.GetNumEntry(), 1);
  CnvrTblEntry* e = table.GetEntryFromID(7);
  EXPECT_STREQ(e->GetName().GetStr(), "first");
  EXPECT_EQ(e->GetAttr(2).GetInt(), 2);
  EXPECT_EQ(table.GetEntryFromIndx(0), e);
  EXPECT_EQ(table.GetEntryFromIndx(1), e);

  // Ids far from zero: the range comes from the entries.
  std::string far = fake.Make("far.fake", {{"ID", 1}}, {{"2000000"}, {"3000000"}});
  ASSERT_TRUE(table.LoadTBX(&fake.drv, fake.Open(far), false, 0, nullptr));
  EXPECT_EQ(table.GetMinID(), 2000000);
  EXPECT_EQ(table.GetMaxID(), 3000000);
}

TEST(CnvrTblLoad, SizesProgressAndFailures) {
  FakeDriver fake;
  Cols cols = {{"ID", 1}, {"Area", 2}};
  struct Case {
    int rows, buckets, calls;
  } cases[] = {{0, 193, 0}, {50, 193, 50}, {250, 313, 125}, {1000, 1201, 100}, {5000, 6007, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    std::string path = fake.Make("n" + std::to_string(c.rows) + ".fake", cols, Numbered(c.rows));
    CnvrTbl table;
    progressCalls = 0;
    ASSERT_TRUE(table.LoadTBX(&fake.drv, fake.Open(path), false, 0, CountProgress));
    EXPECT_EQ(table.GetNumEntry(), c.rows);
    EXPECT_EQ(table.GetBucketCount(), c.buckets);
    EXPECT_EQ(progressCalls, c.calls);
    if (c.rows == 0) {
      EXPECT_EQ(table.GetMinID(), 0);
      EXPECT_EQ(table.GetMaxID(), 0);
      EXPECT_DOUBLE_EQ(table.GetAttrDscrByName("Area")->GetRange(), -2e32);
    }
  }

  CnvrTbl table;
  EXPECT_FALSE(table.LoadTBX(nullptr, nullptr, false, 0, nullptr));
  EXPECT_FALSE(table.LoadTBX(&fake.drv, nullptr, false, 0, nullptr));

  std::string odd = fake.Make("odd.fake", {{"ID", 1}, {"Blob", 4}}, {{"1", "x"}});
  EXPECT_FALSE(table.LoadTBX(&fake.drv, fake.Open(odd), false, 0, nullptr));
  EXPECT_EQ(AttrNames(table), (std::vector<std::string>{"ID", "Blob"}));
  EXPECT_EQ(table.GetNumEntry(), 0);
}

TEST(CnvrTblSave, LoadSaveLoadKeepsColumnsAndValues) {
  FakeDriver fake;
  Cols cols = {{"ID", 1}, {"Red", 1}, {"Green", 1}, {"Blue", 1}, {"Name", 3}, {"Area", 2}, {"Label", 3}};
  Rows rows = {{"3", "153", "102", "51", "lake", "2.5", "a"}, {"8", "0", "180", "0", "wood", "-1", "b c"}};
  std::string path = fake.Make("src.fake", cols, rows);
  CnvrTbl first;
  ASSERT_TRUE(first.LoadTBX(&fake.drv, fake.Open(path), false, 0, nullptr));

  void* out = fake.Create("copy.fake");
  ASSERT_TRUE(first.SaveTBX(&fake.drv, out, false, false));
  fake.drv.CloseFile(out);
  void* back = fake.Open(fake.dir / "copy.fake");
  EXPECT_EQ(fake.Columns(back), cols);
  EXPECT_EQ(fake.Cells(back), (Rows{{"3", "153", "102", "51", "lake", "2.5", "a"},
                                    {"8", "0", "180", "0", "wood", "-1", "b c"}}));

  CnvrTbl second;
  ASSERT_TRUE(second.LoadTBX(&fake.drv, back, false, 0, nullptr));
  EXPECT_EQ(AttrNames(second), AttrNames(first));
  for (int id : {3, 8}) {
    const CnvrTblEntry* a = first.GetEntryFromID(id);
    const CnvrTblEntry* b = second.GetEntryFromID(id);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetName(), b->GetName());
    EXPECT_EQ(a->GetClr(), b->GetClr());
    for (int i = 0; i < a->GetNumAttr(); ++i) EXPECT_EQ(a->GetAttr(i).GetStr(), b->GetAttr(i).GetStr());
  }
}

TEST(CnvrTblSave, ColumnLayouts) {
  FakeDriver fake;
  CnvrTbl table;
  table.AddAttr("Area", eTBXColDouble);
  table.AddAttr("Label", eTBXColString);
  CnvrTblEntry* e = table.AddEntry("lake", 5, 0x336699);
  e->SetAttr(1, CnvrTblEntry::Value("x"));
  CnvrTblEntry::Value undef;
  undef.SetUndefined(eTBXColDouble);
  e->SetAttr(0, undef);

  void* h = fake.Create("plain.fake");
  ASSERT_TRUE(table.SaveTBX(&fake.drv, h, false, false));
  EXPECT_EQ(fake.Columns(h), (Cols{{"ID", 1}, {"Area", 2}, {"Label", 3}}));
  EXPECT_EQ(fake.Cells(h), (Rows{{"5", "inf", "x"}}));

  h = fake.Create("full.fake");
  ASSERT_TRUE(table.SaveTBX(&fake.drv, h, true, true));
  EXPECT_EQ(fake.Columns(h), (Cols{{"ID", 1}, {"Red", 1}, {"Green", 1}, {"Blue", 1}, {"Class_Names", 3},
                                   {"Area", 2}, {"Label", 3}}));
  // With the index in the id column.
  EXPECT_EQ(fake.Cells(h), (Rows{{"0", "153", "102", "51", "lake", "inf", "x"}}));

  table.SetIDColHead(CnvrTbl::strIgnoreIDCol);
  h = fake.Create("noid.fake");
  ASSERT_TRUE(table.SaveTBX(&fake.drv, h, false, false));
  EXPECT_EQ(fake.Columns(h), (Cols{{"Area", 2}, {"Label", 3}}));
  h = fake.Create("direct.fake");
  ASSERT_TRUE(table.PrepareWrite(&fake.drv, h, true, false));
  EXPECT_EQ(fake.Columns(h), (Cols{{"ID", 1}, {"Area", 2}, {"Label", 3}}));

  CnvrTbl empty;
  h = fake.Create("empty.fake");
  ASSERT_TRUE(empty.SaveTBX(&fake.drv, h, false, false));
  EXPECT_EQ(fake.Columns(h), (Cols{{"ID", 1}}));
  EXPECT_TRUE(fake.Cells(h).empty());
}

TEST(CnvrTblSave, IndexInTheIdColumnKeepsTheIdsAsAttribute) {
  FakeDriver fake;
  Cols cols = {{"ID", 1}, {"Area", 2}};
  std::string path = fake.Make("ids.fake", cols, Rows{{"3", "2.5"}});
  CnvrTbl table;
  ASSERT_TRUE(table.LoadTBX(&fake.drv, fake.Open(path), false, 0, nullptr));

  // The id column carries the index, so the ids must still be written as the attribute.
  void* h = fake.Create("indexed.fake");
  ASSERT_TRUE(table.SaveTBX(&fake.drv, h, true, false));
  EXPECT_EQ(fake.Columns(h), (Cols{{"ID", 1}, {"ID", 1}, {"Area", 2}}));
  EXPECT_EQ(fake.Cells(h), (Rows{{"0", "3", "2.5"}}));
}

TEST(CnvrTblSave, FailuresAreReported) {
  FakeDriver fake;
  CnvrTbl table;
  table.AddAttr("Area", eTBXColDouble);
  table.AddEntry("e", 1, 0);
  EXPECT_FALSE(table.SaveTBX(nullptr, nullptr, false, false));
  EXPECT_FALSE(table.SaveTBX(&fake.drv, nullptr, false, false));
  void* h = fake.Create("failwrite.fake");
  EXPECT_FALSE(table.SaveTBX(&fake.drv, h, false, false));
}

TEST(CnvrTblCopy, CloneOfALoadedTableIsIndependent) {
  FakeDriver fake;
  std::string path = fake.Make("big.fake", {{"ID", 1}, {"Area", 2}}, Numbered(5000));
  auto* source = new CnvrTbl;
  ASSERT_TRUE(source->LoadTBX(&fake.drv, fake.Open(path), false, 0, nullptr));
  ASSERT_EQ(source->GetBucketCount(), 6007);
  source->SetAttrAlias("Area", "Surface");

  CnvrTbl* clone = source->Clone();
  EXPECT_EQ(clone->GetBucketCount(), 1009);
  EXPECT_EQ(clone->GetNumEntry(), 5000);
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(clone->GetEntryFromIndx(i)->GetMaskID(), source->GetEntryFromIndx(i)->GetMaskID());
    ASSERT_NE(clone->GetEntryFromIndx(i), source->GetEntryFromIndx(i));
  }
  clone->GetEntryFromID(1)->SetAttr(1, CnvrTblEntry::Value(99.0));
  EXPECT_DOUBLE_EQ(source->GetEntryFromID(1)->GetAttr(1).GetDbl(), 0.5);
  delete source;
  EXPECT_EQ(clone->GetAttrDscrByAlias("Surface"), clone->GetAttrDscrByName("Area"));
  EXPECT_EQ(clone->GetAttrDscrByAlias("Area"), nullptr);
  EXPECT_EQ(clone->GetMinID(), 1);
  EXPECT_EQ(clone->GetMaxID(), 14998);
  EXPECT_DOUBLE_EQ(clone->GetAttrDscrByName("Area")->GetRange(), 4999.0);
  delete clone;
}
