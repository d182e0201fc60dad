// Conversion tables: cells, entries, the id index, attributes, aliases and copies.
#include "dataif/tbx/CnvrTbl.h"

#include "found/xml/XMLNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Value = CnvrTblEntry::Value;

namespace {

std::vector<int> IterIds(const CnvrTbl& table) {
  std::vector<int> ids;
  CnvrTbl::EntryItr it(&table);
  for (it.Frst(); it.Cont(); it.Next()) ids.push_back(it->GetMaskID());
  return ids;
}

std::vector<std::string> AttrNames(const CnvrTbl& table) {
  std::vector<std::string> names;
  CnvrTbl::AttrItr it(&table);
  for (it.Frst(); it.Cont(); it.Next()) names.push_back(it->GetName().GetStr());
  return names;
}

} // namespace

TEST(CnvrTblValue, ReadsOfEveryKind) {
  const double inf = INFINITY;
  struct Case {
    Value value;
    int i;
    double d;
    const char* s;
  } cases[] = {
      {Value(-2.7), -2, -2.7, "-2.7"},
      {Value(1e20), 2147483647, 1e20, "1e+20"},
      {Value(0.1), 0, 0.1, "0.1"},
      {Value(1.0), 1, 1.0, "1"},
      {Value(42), 42, 42.0, "42"},
      {Value("12abc"), 12, 12.0, "12abc"},
      {Value("abc"), 0, 0.0, "abc"},
      {Value(""), 0, 0.0, ""},
      {Value(static_cast<const char*>(nullptr)), 0, 0.0, ""},
      {Value(eTBXColDouble), 0, 0.0, "0"},
      {Value(eTBXColString), 0, 0.0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    EXPECT_FALSE(c.value.IsUndefined());
    EXPECT_EQ(c.value.GetInt(), c.i);
    EXPECT_DOUBLE_EQ(c.value.GetDbl(), c.d);
    EXPECT_STREQ(c.value.GetStr().GetStr(), c.s);
    // Copies read the same.
    Value copy(c.value);
    EXPECT_STREQ(copy.GetStr().GetStr(), c.s);
  }

  Value undef("text");
  undef.SetUndefined(eTBXColDouble);
  Value copies[] = {undef, Value(0)};
  copies[1] = undef;
  for (const Value& v : copies) {
    EXPECT_EQ(v.GetType(), eTBXColDouble);
    EXPECT_TRUE(v.IsUndefined());
    EXPECT_EQ(v.GetInt(), 0);
    EXPECT_EQ(v.GetDbl(), inf);
    EXPECT_STREQ(v.GetStr().GetStr(), "n/a");
  }

  Value text("owned");
  text = text; // self-assignment keeps the text
  EXPECT_STREQ(text.GetStr().GetStr(), "owned");
  text.Clear();
  EXPECT_EQ(text.GetType(), eTBXColInt);
  EXPECT_FALSE(text.IsUndefined());
  EXPECT_EQ(text.GetInt(), 0);
}

TEST(CnvrTblEntry, CellsGrowWithIntegerZeros) {
  CnvrTblEntry entry("a", 3, 0x112233, 2);
  EXPECT_EQ(entry.GetIndx(), -24091998);
  EXPECT_EQ(entry.GetNumAttr(), 2);
  entry.SetAttr(5, Value("five"));
  ASSERT_EQ(entry.GetNumAttr(), 6);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(entry.GetAttr(i).GetType(), eTBXColInt);
    EXPECT_EQ(entry.GetAttr(i).GetInt(), 0);
  }
  EXPECT_STREQ(entry.GetAttr(5).GetStr().GetStr(), "five");
  CnvrTblEntry copy(entry);
  entry.SetAttr(5, Value(1));
  EXPECT_STREQ(copy.GetAttr(5).GetStr().GetStr(), "five");
}

TEST(CnvrTbl, NewTableAndEntries) {
  CnvrTbl table;
  EXPECT_EQ(table.GetNumEntry(), 0);
  EXPECT_EQ(table.GetMinID(), 0);
  EXPECT_EQ(table.GetMaxID(), 0);
  EXPECT_STREQ(table.GetIDColHead().GetStr(), "ID");
  EXPECT_FALSE(table.HasColorCols());
  EXPECT_EQ(table.GetEntryFromID(5), nullptr);
  EXPECT_EQ(table.GetEntryFromIndx(0), nullptr);

  CnvrTblEntry* a = table.AddEntry("a", 7, 0x010203);
  CnvrTblEntry* b = table.AddEntry("b", 7, 0x040506);
  EXPECT_EQ(a, b);
  EXPECT_STREQ(a->GetName().GetStr(), "a");
  EXPECT_EQ(a->GetClr(), 0x010203u);
  EXPECT_EQ(table.GetNumEntry(), 1);
  EXPECT_EQ(table.GetEntryFromIndx(0), a);
  EXPECT_EQ(table.GetEntryFromIndx(1), a);
  EXPECT_EQ(table.GetEntryFromIndx(2), nullptr);
  EXPECT_EQ(a->GetIndx(), 0);
  EXPECT_EQ(table.GetBucketCount(), 1009);
  EXPECT_EQ(table.GetEntry("a"), a);
  EXPECT_EQ(table.GetEntry("b"), nullptr);

  // The first entry sets both ends of the id range.
  EXPECT_EQ(table.GetMinID(), 7);
  EXPECT_EQ(table.GetMaxID(), 7);
  table.AddEntry("c", 41, 0);
  CnvrTblEntry* gen = table.AddEntry();
  EXPECT_EQ(gen->GetMaskID(), 42);
  EXPECT_STREQ(gen->GetName().GetStr(), "Entry 42");
  EXPECT_EQ(table.GetMinID(), 7);
  EXPECT_EQ(table.GetMaxID(), 42);

  // A copy of an entry gets the next id, the source's name, colour and cells.
  table.AddAttr("Label", eTBXColString);
  gen->SetAttr(0, Value("lake"));
  EXPECT_EQ(table.AddEntryCopy(nullptr), nullptr);
  CnvrTblEntry* copy = table.AddEntryCopy(gen);
  EXPECT_EQ(copy->GetMaskID(), 43);
  EXPECT_EQ(copy->GetName(), gen->GetName());
  EXPECT_EQ(copy->GetClr(), gen->GetClr());
  EXPECT_STREQ(copy->GetAttr(0).GetStr().GetStr(), "lake");

  CnvrTbl empty;
  EXPECT_EQ(empty.AddEntry()->GetMaskID(), 1);
  EXPECT_STREQ(empty.GetEntryFromID(1)->GetName().GetStr(), "Entry 1");
}

TEST(CnvrTbl, IdRangeAndIterationOrder) {
  struct Case {
    std::vector<int> ids;
    int min, max;
    std::vector<int> order;
  } cases[] = {
      {{5, 7}, 5, 7, {5, 7}},
      {{-3, 10}, -3, 10, {10, -3}}, // -3 lies in bucket 693
      {{1, 2, 3}, 1, 3, {1, 2, 3}},
      {{1, 2, 1010}, 1, 1010, {1010, 1, 2}},
  };
  for (const auto& c : cases) {
    CnvrTbl table;
    for (int id : c.ids) table.AddEntry("x", id, 0);
    EXPECT_EQ(table.GetMinID(), c.min);
    EXPECT_EQ(table.GetMaxID(), c.max);
    EXPECT_EQ(IterIds(table), c.order);
  }
}

TEST(CnvrTbl, AttributesAreUniqueTypedAndRemovable) {
  CnvrTbl table;
  for (int id : {1, 2, 3}) table.AddEntry("e", id, 0);
  table.AddAttr("Area", eTBXColDouble);
  table.AddAttr("Area", eTBXColDouble);
  Value five(5);
  CnvrTblAttr* count = table.AddAttr("Count", eTBXColInt, &five);
  EXPECT_EQ(AttrNames(table), (std::vector<std::string>{"Area", "Area_2", "Count"}));
  CnvrTblEntry* e1 = table.GetEntryFromID(1);
  EXPECT_EQ(e1->GetAttr(0).GetType(), eTBXColDouble);
  EXPECT_EQ(e1->GetAttr(1).GetType(), eTBXColDouble);
  EXPECT_EQ(e1->GetAttr(count).GetInt(), 5);
  // Later entries get the zero of the type, not the default.
  CnvrTblEntry* e4 = table.AddEntry("e", 4, 0);
  EXPECT_EQ(e4->GetAttr(count).GetInt(), 0);
  EXPECT_EQ(e4->GetAttr(0).GetType(), eTBXColDouble);

  e1->SetAttr(count, Value(9));
  table.DelAttr(table.GetAttrDscrByName("Area"));
  EXPECT_EQ(AttrNames(table), (std::vector<std::string>{"Area_2", "Count"}));
  EXPECT_EQ(table.GetAttrDscrByName("Count")->GetIndx(), 1);
  EXPECT_EQ(e1->GetNumAttr(), 2);
  EXPECT_EQ(e1->GetAttr(table.GetAttrDscrByName("Count")).GetInt(), 9);
  EXPECT_STREQ(table.GetAttrAlias("Area").GetStr(), "");

  CnvrTbl other;
  CnvrTblAttr* foreign = other.AddAttr("Area_2", eTBXColInt);
  table.DelAttr(foreign);
  EXPECT_EQ(table.GetNumAttr(), 2);

  table.SetIDColHead("Key");
  table.Destroy();
  EXPECT_EQ(table.GetNumAttr(), 0);
  EXPECT_EQ(table.GetNumEntry(), 0);
  EXPECT_STREQ(table.GetIDColHead().GetStr(), "Key");
  EXPECT_EQ(table.GetBucketCount(), 0);
  table.AddEntry("n", 1, 0);
  EXPECT_EQ(table.GetBucketCount(), 1009);
}

TEST(CnvrTbl, GoodPrimes) {
  EXPECT_EQ(CnvrTbl::GoodPrime(1001), 1009);
  EXPECT_EQ(CnvrTbl::GoodPrime(1201), 1201);
  EXPECT_EQ(CnvrTbl::GoodPrime(6001), 6007);
}

TEST(CnvrTbl, GeneratedColoursAvoidNone) {
  CnvrTbl table;
  std::vector<unsigned long> colours;
  for (int i = 0; i < 3; ++i) colours.push_back(table.AddEntry()->GetClr());
  for (unsigned long c : colours) EXPECT_EQ(c & 0xFF000000ul, 0u);
  EXPECT_NE(colours[0], colours[1]);
}

TEST(CnvrTblAlias, SetGetAndFind) {
  CnvrTbl table;
  CnvrTblAttr* area = table.AddAttr("Area", eTBXColDouble);
  table.AddAttr("Perimeter", eTBXColDouble);
  EXPECT_STREQ(table.GetAttrAlias("Area").GetStr(), "Area");
  EXPECT_EQ(table.GetAttrDscrByAlias("Area"), area);

  table.SetAttrAlias("Area", "Surface");
  EXPECT_STREQ(table.GetAttrAlias("Area").GetStr(), "Surface");
  EXPECT_EQ(table.GetAttrDscrByAlias("Surface"), area);
  EXPECT_EQ(table.GetAttrDscrByAlias("Area"), nullptr);

  table.SetAttrAlias("Gone", "G"); // no such attribute
  EXPECT_STREQ(table.GetAttrAlias("Gone").GetStr(), "");

  // The empty alias erases the entry: the name can be added again.
  table.SetAttrAlias("Area", "");
  EXPECT_STREQ(table.GetAttrAlias("Area").GetStr(), "");
  XMLNode node("Aliases");
  table.AliasToXMLNode(&node);
  ASSERT_EQ(node.GetChldCount(), 1);
  EXPECT_STREQ(node.GetChldAt(0)->GetAttrStr("name").GetStr(), "Perimeter");
  table.AddAttr("Area", eTBXColInt);
  EXPECT_EQ(AttrNames(table), (std::vector<std::string>{"Area", "Perimeter", "Area"}));

  CnvrTbl::AliasList list;
  list.Add({"x", "y"});
  list.Add({"z", "w"});
  table.GetAttrAliasList(list);
  EXPECT_EQ(list.GetSize(), 5);
}

TEST(CnvrTblAlias, ListsAndXml) {
  CnvrTbl table;
  CnvrTblAttr* b = table.AddAttr("b", eTBXColInt);
  CnvrTblAttr* a = table.AddAttr("a", eTBXColInt);
  table.AddAttr("c", eTBXColInt);

  CnvrTbl::AliasList list;
  list.Add({"a", ""});
  list.Add({"nope", "n"});
  table.SetAttrAlias(list);
  EXPECT_STREQ(table.GetAttrAlias("a").GetStr(), "");
  EXPECT_STREQ(table.GetAttrAlias("b").GetStr(), "b");
  EXPECT_STREQ(table.GetAttrAlias("nope").GetStr(), "");
  table.SetAttrAlias(CnvrTbl::AliasList()); // an empty list changes nothing
  EXPECT_STREQ(table.GetAttrAlias("c").GetStr(), "c");

  // Same alias twice: the first in key order wins; XML is written in key order.
  table.SetAttrAlias("b", "x");
  table.SetAttrAlias("a", "x");
  EXPECT_EQ(table.GetAttrDscrByAlias("x"), a);
  XMLNode node("Aliases");
  table.AliasToXMLNode(&node);
  ASSERT_EQ(node.GetChldCount(), 3);
  EXPECT_STREQ(node.GetChldAt(0)->GetName(), "CnvrTblAttr");
  EXPECT_STREQ(node.GetChldAt(0)->GetAttrStr("name").GetStr(), "a");
  EXPECT_STREQ(node.GetChldAt(0)->GetAttrStr("alias").GetStr(), "x");
  (void)b;

  CnvrTbl other;
  other.AddAttr("Area", eTBXColDouble);
  other.AddAttr("Perimeter", eTBXColDouble);
  XMLNode in("Aliases");
  XMLNode* one = in.AddChld("CnvrTblAttr");
  one->AddAttr("name", "Area");
  one->AddAttr("alias", "S");
  XMLNode* gone = in.AddChld("Whatever");
  gone->AddAttr("name", "Gone");
  gone->AddAttr("alias", "G");
  other.AliasFromXMLNode(&in);
  EXPECT_STREQ(other.GetAttrAlias("Area").GetStr(), "S");
  EXPECT_STREQ(other.GetAttrAlias("Perimeter").GetStr(), "Perimeter");
  EXPECT_EQ(other.GetAttrDscrByAlias("G"), nullptr);
}

TEST(CnvrTblCopy, CloneSharesNothing) {
  auto* source = new CnvrTbl;
  source->AddAttr("Area", eTBXColDouble);
  source->AddAttr("Label", eTBXColString);
  for (int id : {3, 5}) {
    CnvrTblEntry* e = source->AddEntry(DString::Printf("e%d", id), id, 0x10 * id);
    e->SetAttr(0, Value(id * 1.5));
    e->SetAttr(1, Value("label"));
  }
  source->SetAttrAlias("Area", "S");
  source->SetColorCols(true);

  CnvrTbl* clone = source->Clone();
  CnvrTbl assigned;
  assigned.AddEntry("old", 99, 0);
  assigned.AddAttr("Old", eTBXColInt);
  assigned = *source; // a table that held something is emptied first
  delete source;

  for (CnvrTbl* t : {clone, &assigned}) {
    EXPECT_EQ(IterIds(*t), (std::vector<int>{3, 5}));
    EXPECT_EQ(AttrNames(*t), (std::vector<std::string>{"Area", "Label"}));
    EXPECT_STREQ(t->GetAttrAlias("Area").GetStr(), "S");
    EXPECT_EQ(t->GetEntryFromID(99), nullptr);
    EXPECT_TRUE(t->HasColorCols());
    EXPECT_EQ(t->GetMinID(), 3);
    EXPECT_EQ(t->GetMaxID(), 5);
    CnvrTblEntry* e5 = t->GetEntryFromID(5);
    ASSERT_NE(e5, nullptr);
    EXPECT_DOUBLE_EQ(e5->GetAttr(0).GetDbl(), 7.5);
    EXPECT_STREQ(e5->GetAttr(1).GetStr().GetStr(), "label");
    EXPECT_EQ(e5->GetClr(), 0x50u);
    EXPECT_EQ(t->GetEntryFromIndx(1), e5);
  }
  clone->GetEntryFromID(5)->SetAttr(1, Value("changed"));
  EXPECT_STREQ(assigned.GetEntryFromID(5)->GetAttr(1).GetStr().GetStr(), "label");

  assigned = assigned;
  EXPECT_EQ(assigned.GetNumEntry(), 2);
  delete clone;
}
