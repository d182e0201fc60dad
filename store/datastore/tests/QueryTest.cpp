// Queries: literal values, the translation into one SELECT, and fetching the
// rows of a real SQLite store into a QueryResult.
#include "store/datastore/Query.h"
#include "store/datastore/QueryEngine.h"
#include "store/datastore/StoreConn.h"
#include "store/datastore/StoreSQLite.h"

#include "found/sql/ISqlStmt.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class QueryFixture : public ::testing::Test {
protected:
  QueryFixture() : store((dir / "Q.vpj").c_str(), true) {}
  std::string Sql(const Query& q) { return store.QueryToSQL(q).GetStr(); }
  std::string Error() {
    DString text;
    store.GetErrorMsg(&text, true);
    return text.GetStr();
  }
  vyrtest::TempDir dir;
  StoreSQLite store;
};

} // namespace

TEST(QueryValue, LiteralsAsTheTranslationWritesThem) {
  tm time{};
  time.tm_year = 2009;
  time.tm_mon = 3;
  time.tm_mday = 7;
  time.tm_hour = 14;
  time.tm_min = 5;
  time.tm_sec = 9;
  struct {
    Query::Value value;
    const char* text;
  } cases[] = {{Query::Value("it's"), "'it''s'"},
               {Query::Value(static_cast<const char*>(nullptr)), "''"},
               {Query::Value(time), "{ ts '2009-03-07 14:05:09' }"},
               {Query::Value(0.05), "0.05"},
               {Query::Value(2.0), "2"},
               {Query::Value(2.25), "2.25"},
               {Query::Value(-17), "-17"},
               {Query::Value(static_cast<int64_t>(9000000000LL)), "9000000000"}};
  for (const auto& c : cases) {
    EXPECT_STREQ(c.value.GetName().GetStr(), c.text);
    EXPECT_TRUE(Query::IsLiteral(c.value.GetName())) << c.text;
  }
  for (const char* bad : {"", "name", "1; DROP TABLE x", "'a' OR 1=1", "'open", "(1,name)", "(1,2", "{ ts '1' }x",
                          "1e", "--1", "(SELECT 1)"})
    EXPECT_FALSE(Query::IsLiteral(bad)) << bad;
  EXPECT_TRUE(Query::IsLiteral("('a','b''c',3,-1.5e-05)"));
}

TEST(QueryDescription, AttributesListsAndCopies) {
  Query q(Query::eObjPrj);
  q.AddAttr(Query::Attr("name"));
  q.AddGroup("status");
  q.AddAttr(Query::Attr("scale", Query::eStatAvg));
  EXPECT_EQ(q.GetAttr(-1), nullptr);
  EXPECT_EQ(q.GetAttr(3), nullptr);
  EXPECT_STREQ(q.GetAttr(1)->GetName().GetStr(), "status");
  Query sub(Query::eObjWksp);
  sub.AddAttr(Query::Attr("name"));
  Query::Attr withSub("x");
  withSub.SetSubQuery(sub);
  q.AddAttr(withSub);
  Query copy(q);
  q.ClearAttrs(false);
  ASSERT_EQ(q.GetAttrCount(), 1);
  EXPECT_STREQ(q.GetAttr(0)->GetName().GetStr(), "status");
  ASSERT_EQ(copy.GetAttrCount(), 4);
  ASSERT_NE(copy.GetAttr(3)->GetSubQuery(), nullptr);
  EXPECT_EQ(copy.GetAttr(3)->GetSubQuery()->GetAttrCount(), 1);

  DVector<int64_t> ids;
  q.AddFilter(Query::Attr("project_id"), Query::eCmpNe, &ids);
  EXPECT_EQ(q.GetFltrs().GetSize(), 0); // an empty list excludes nothing
  q.AddFilter(Query::Attr("project_id"), Query::eCmpEq, &ids);
  ASSERT_EQ(q.GetFltrs().GetSize(), 1); // ... and selects nothing
  ids.Add(3);
  ids.Add(5);
  ids.Add(8);
  q.AddFilter(Query::Attr("project_id"), Query::eCmpEq, &ids);
  EXPECT_STREQ(q.GetFltrs().GetLast()->value.value.GetName().GetStr(), "(3,5,8)");
  DList<DString> names;
  names.Add("a'b");
  names.Add("c");
  q.AddFilter(Query::Attr("name"), Query::eCmpEq, &names);
  EXPECT_STREQ(q.GetFltrs().GetLast()->value.value.GetName().GetStr(), "('a''b','c')");
}

TEST_F(QueryFixture, TranslationByteForByte) {
  Query a(Query::eObjPrj);
  a.AddAttr(Query::Attr("name"));
  a.AddAttr(Query::Attr("status"));
  a.AddFilter(Query::Attr("workspace_id"), Query::eCmpEq, Query::Value(17));
  a.AddFilter(Query::Attr("version"), Query::eCmpGe, Query::Value(3), Query::eLgcAnd);
  a.AddSort(Query::Attr("name"), true);
  EXPECT_EQ(Sql(a),
            "SELECT name, status FROM vyrv_proj_scene_wksp WHERE (workspace_id = 17 AND version >= 3) ORDER BY name DESC");

  Query b(Query::eObjPrjData);
  b.AddAttr(Query::Attr("stat_type_name"));
  b.AddAttr(Query::Attr("value_real", Query::eStatAvg));
  DVector<int64_t> ids;
  ids.Add(5);
  ids.Add(6);
  b.AddFilter(Query::Attr("project_id"), Query::eCmpEq, &ids);
  EXPECT_EQ(Sql(b), "SELECT stat_type_name, AVG(value_real) FROM vyrv_proj_data_real WHERE (project_id IN (5,6)) "
                    "GROUP BY stat_type_name");

  Query c(Query::eObjPrjTbl);
  c.AddAttr(Query::Attr("project_id"));
  c.AddAttr(Query::Attr("parent_parent_id"));
  EXPECT_EQ(Sql(c), "SELECT id, parent_parent_id FROM vyrv_proj_parent");

  // Groups, HAVING, conditional columns, a key on the right, dates, LIKE.
  Query d(Query::eObjPrjVer);
  d.SetUnique();
  d.AddGroup("project_id");
  d.AddAttr(Query::Attr("status", "ver_name", "'final'", Query::eStatCount));
  d.AddAttr(Query::Attr("version", Query::eStatMax));
  d.AddFilter(Query::Attr("status"), Query::eCmpNull, Query::Value(0));
  d.AddFilter(Query::Attr("name"), Query::eCmpLike, Query::Value("a*"), Query::eLgcOr);
  tm t{};
  t.tm_year = 2009;
  t.tm_mon = 3;
  t.tm_mday = 7;
  d.AddFilter(Query::Attr("date_time"), Query::eCmpLt, Query::Value(t), Query::eLgcAndGroup);
  d.AddFilterAttr(Query::Attr("version", Query::eStatMax), Query::eCmpGt, Query::Attr("ruleset_ver"));
  EXPECT_EQ(Sql(d), "SELECT DISTINCT COUNT(*), MAX(version) FROM vyrv_proj_vers_ruleset WHERE (status IS NULL OR "
                    "name GLOB 'a*') AND (date_time < '2009-03-07 00:00:00') GROUP BY project_id HAVING (MAX(version) > "
                    "ruleset_ver)");
  Query e(Query::eObjPrjVer);
  e.AddAttr(Query::Attr("status", "ver_name", "'final'"));
  e.AddFilterAttr(Query::Attr("project_id"), Query::eCmpEq, Query::Attr("project_ver_id"));
  EXPECT_EQ(Sql(e), "SELECT CASE WHEN ver_name = 'final' THEN status END FROM vyrv_proj_vers_ruleset WHERE "
                    "(project_id = id)");
}

TEST_F(QueryFixture, OutsideTextNeverChangesTheStatement) {
  Query a(Query::eObjPrjTbl);
  a.AddAttr(Query::Attr("project_id"));
  a.AddAttr(Query::Attr("tma_core_info"));
  a.AddAttr(Query::Attr("lower_left_x"));
  EXPECT_EQ(Sql(a), "");
  EXPECT_EQ(Error(), "Invalid combination of attributes (project_id, tma_core_info, lower_left_x) for object type 1005 "
                     "was selected.");
  EXPECT_EQ(store.ExecQuery(&a), nullptr);
  EXPECT_EQ(Error(), "Invalid combination of attributes (project_id, tma_core_info, lower_left_x) for object type 1005 "
                     "was selected.");

  struct Case {
    const char* what;
    Query query;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what) -> Query& {
    cases.push_back({what, Query(Query::eObjWkspTbl)});
    cases.back().query.AddAttr(Query::Attr("name"));
    return cases.back().query;
  };
  add("an attribute that is SQL").AddAttr(Query::Attr("1) OR (1=1"));
  add("a number as attribute").AddAttr(Query::Attr("1"));
  {
    Query& q = add("a value that is no literal");
    Query::Value v;
    v.sName = "0 OR 1=1";
    q.AddFilter(Query::Attr("id"), Query::eCmpEq, v);
  }
  add("a condition column that is SQL").AddAttr(Query::Attr("name", "1=1 OR name", "'x'"));
  add("a condition value that is SQL").AddAttr(Query::Attr("name", "guid_str", "(SELECT 1)"));
  add("a sort key that is SQL").AddSort(Query::Attr("name; DROP TABLE vyrt_bit"), false);
  add("a right attribute that is SQL").AddFilterAttr(Query::Attr("id"), Query::eCmpEq, Query::Attr("1 OR 1"));
  for (const Case& c : cases) {
    EXPECT_EQ(Sql(c.query), "") << c.what;
    EXPECT_EQ(Error().rfind("Invalid combination of attributes (", 0), 0u) << c.what;
  }
}

TEST_F(QueryFixture, RowsFetchedIntoTypedColumns) {
  ASSERT_FALSE(store.IsError());
  for (int i = 1; i <= 5; ++i)
    ASSERT_GT(store.InsertWksp(DString::Printf("w%d", i), DString::Printf("{g%d}", i), i), 0);
  store.RemoveWksp(3);
  Query q(Query::eObjWkspTbl);
  DVector<int64_t> ids;
  ids.Add(2);
  ids.Add(3);
  ids.Add(5);
  q.AddFilter(Query::Attr("workspace_id"), Query::eCmpEq, &ids);
  q.AddSort(Query::Attr("workspace_id"), true);
  QueryExecItr itr(q, &store);
  itr.AddQCol("workspace_id", QueryResult::eColKey);
  itr.AddQCol("name", QueryResult::eColStr);
  itr.AddQCol("guid_str", QueryResult::eColStr);
  itr.Frst();
  ASSERT_TRUE(itr.Cont());
  EXPECT_EQ(itr.NumAvailRows(), 3);
  std::vector<std::string> rows;
  for (; itr.Cont(); itr.Next()) {
    int64_t id = itr.NextKey();
    const char* name = itr.NextStr();
    const char* guid = itr.NextStr();
    EXPECT_EQ(itr.NextStr(), nullptr); // past the columns
    rows.push_back(std::to_string(id) + ":" + name + ":" + guid);
  }
  EXPECT_EQ(rows, std::vector<std::string>({"5:w5:{g5}", "3::{g3}", "2:w2:{g2}"}));
  EXPECT_EQ(itr.GetResult().GetRowCount(), 0);
  EXPECT_FALSE(store.IsUsed());

  // An empty list selects no row.
  Query none(Query::eObjWkspTbl);
  DVector<int64_t> empty;
  none.AddFilter(Query::Attr("workspace_id"), Query::eCmpEq, &empty);
  QueryExecItr noRows(none, &store);
  noRows.AddQCol("workspace_id", QueryResult::eColKey);
  noRows.Frst();
  EXPECT_FALSE(noRows.Cont());
  EXPECT_EQ(noRows.NumAvailRows(), 0);

  q.AddAttr(Query::Attr("workspace_id"));
  QueryExecSnglItr single(q, &store);
  EXPECT_STREQ(single.NextStr(), "");
  single.Frst();
  ASSERT_TRUE(single.Cont());
  EXPECT_EQ(single.NextKey(), 5);
  single.Next();
  single.Next();
  single.Next();
  EXPECT_FALSE(single.Cont());
}

// A caller that consumes rows in runs: the step size skips what it took.
TEST_F(QueryFixture, StepSizeSkipsRowsAndTheEndFreesTheBuffer) {
  for (int i = 1; i <= 3; ++i) ASSERT_GT(store.InsertWksp(DString::Printf("w%d", i), DString::Printf("{g%d}", i), i), 0);
  Query q(Query::eObjWkspTbl);
  q.AddSort(Query::Attr("workspace_id"), false);
  QueryExecItr itr(q, &store);
  itr.AddQCol("workspace_id", QueryResult::eColKey);
  itr.AddQCol("name", QueryResult::eColStr);
  itr.SetStepSize(2);
  std::vector<std::string> visited;
  itr.Frst();
  ASSERT_EQ(itr.NumAvailRows(), 3);
  const int64_t* run = &itr.NextKey();
  EXPECT_EQ(run[0], 1);
  EXPECT_EQ(run[2], 3); // the keys of all rows lie in one array
  itr.Frst();
  for (; itr.Cont(); itr.Next()) {
    std::string id = std::to_string(itr.NextKey());
    visited.push_back(id + ":" + itr.NextStr());
    EXPECT_EQ(itr.NextDbl(), 0.0); // past the columns
  }
  EXPECT_EQ(visited, std::vector<std::string>({"1:w1", "3:w3"}));
  EXPECT_FALSE(itr.Cont());
  EXPECT_EQ(itr.GetResult().GetRowCount(), 0);
  EXPECT_EQ(itr.GetResult().GetColStr(1).GetSize(), 0);
  EXPECT_EQ(itr.NumAvailRows(), 0);

  // Mismatched reads give 0 and null; new columns count from 0 again.
  itr.SetStepSize(1);
  itr.Frst();
  EXPECT_EQ(itr.NextStr(), nullptr);
  EXPECT_EQ(itr.NextKey(), 0);
  itr.ResetCols();
  itr.AddQCol("name", QueryResult::eColStr);
  itr.Frst();
  EXPECT_STREQ(itr.NextStr(), "w1");

  // The single-row reader without a row.
  QueryExecSnglItr single(q, &store);
  EXPECT_STREQ(single.NextStr(), "");
  EXPECT_EQ(single.NextDbl(7.5), 0.0);
  EXPECT_EQ(single.NextI32(), 0);
  single.Next();
  EXPECT_FALSE(single.Cont());
  QueryExecSnglItr noQuery(q, nullptr);
  StoreConn::DeleteInstance();
  noQuery.Frst(); // no connection: no engine, no row
  EXPECT_FALSE(noQuery.Cont());
}

// Filters, attributes and sort keys are found by their texts; values are deep copies.
TEST(QueryDescription, ListIteratorsAndValueCopies) {
  Query q(Query::eObjPrj);
  q.AddFilter(Query::Attr("name"), Query::eCmpEq, Query::Value("a"));
  q.AddFilter(Query::Attr("status"), Query::eCmpNe, Query::Value(3), Query::eLgcOr);
  q.AddSort(Query::Attr("name"), true);
  Query::FltrItr fltrs(&q.GetFltrs());
  Query::Fltr wanted;
  wanted.attr = Query::Attr("status");
  wanted.iCmp = Query::eCmpNe;
  wanted.value = Query::Value(3);
  wanted.iLgc = Query::eLgcOr;
  EXPECT_TRUE(fltrs.Find(wanted));
  wanted.iLgc = Query::eLgcAnd;
  EXPECT_FALSE(fltrs.Find(wanted));
  EXPECT_FALSE(fltrs.Cont());
  Query::SortItr sorts(&q.GetSorts());
  Query::Sort ascending;
  ascending.attr = Query::Attr("name");
  EXPECT_TRUE(sorts.Find(ascending)); // the direction does not count
  DList<Query::Attr> none;
  Query::AttrItr empty(&none);
  EXPECT_FALSE(empty.Find(Query::Attr("x")));
  EXPECT_FALSE(empty.Cont());

  Query sub(Query::eObjWksp);
  sub.AddAttr(Query::Attr("name"));
  Query::Value value("x");
  value.SetSubQuery(sub);
  Query::Value copy(value);
  Query::Value assigned;
  assigned = value;
  assigned = assigned;
  value.SetSubQuery(Query(Query::eObjRun));
  for (const Query::Value* v : {&copy, &assigned}) {
    ASSERT_NE(v->GetSubQuery(), nullptr);
    EXPECT_NE(v->GetSubQuery(), value.GetSubQuery());
    EXPECT_EQ(v->GetSubQuery()->GetObjType(), Query::eObjWksp);
    EXPECT_EQ(v->GetSubQuery()->GetAttrCount(), 1);
    EXPECT_STREQ(v->GetName().GetStr(), "'x'");
  }
}

TEST(QueryResultTable, RowsAndColumns) {
  QueryResult r;
  r.SetColType(0, QueryResult::eColI32, 0);
  r.SetColType(1, QueryResult::eColKey, 0);
  r.SetColType(2, QueryResult::eColStr, 255);
  EXPECT_EQ(r.GetRowSizeBytes(), 267);
  EXPECT_EQ(&r.GetColI64(1), &r.GetColKey(1));
  r.SetRowCount(3);
  r.GetColStr(2).SetRow(1, std::string(300, 'x').c_str());
  EXPECT_EQ(std::string(r.GetColStr(2).GetRow(1)).size(), 254u);
  EXPECT_EQ(r.GetColStr(2).GetRow(3), nullptr);
  r.SetColType(3, QueryResult::eColDbl, 0);
  EXPECT_EQ(r.GetRowCount(), 0);
  EXPECT_EQ(r.GetColCount(), 4);
}

TEST_F(QueryFixture, CatalogueAndColumnWidths) {
  const int counts[] = {14, 11, 12, 13, 18, 16, 21, 18};
  for (int type = 1; type <= 8; ++type) EXPECT_EQ(store.GetAttrDscrCount(type), counts[type - 1]) << type;
  EXPECT_EQ(store.GetAttrDscrCount(9), 0);
  EXPECT_EQ(store.GetAttrDscrCount(1001), 0);
  const StoreAttrDscr* status = store.FindAttrDscr(4, "status");
  ASSERT_NE(status, nullptr);
  EXPECT_STREQ(status->pszLabel, "State");
  EXPECT_EQ(store.FindAttrDscr(4, "Status"), nullptr);
  EXPECT_EQ(store.FindAttrDscr(4, nullptr), nullptr);
  EXPECT_STREQ(store.GetAttrDscr(6, 11)->pszColName, "value_real");
  EXPECT_EQ(store.GetAttrDscr(9, 0), nullptr);
  EXPECT_EQ(store.GetAttrDscr(6, 16), nullptr);
  const StoreValueTexts* texts = store.GetValueTexts(1, "status");
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(texts->GetSize(), 16);
  EXPECT_EQ(texts, store.GetValueTexts(7, "status"));
  EXPECT_STREQ(texts->FindValue("UNAUTH").GetStr(), "Unauthorized");
  EXPECT_EQ(store.GetValueTexts(1, "state"), nullptr);
  EXPECT_EQ(store.GetStrColSize(Query::eObjRun, "name"), 32);
  EXPECT_EQ(store.GetStrColSize(Query::eObjPrj, "name"), 1000);
  EXPECT_EQ(store.GetStrColSize(Query::eObjWksp, "name"), 255);
  EXPECT_EQ(store.GetStrColSize(Query::eObjPrjVerTbl, "name"), 0);
  EXPECT_EQ(store.GetStrColSize(Query::eObjWksp, "dicom_series_uid"), 65);
  EXPECT_EQ(store.GetStrColSize(Query::eObjWksp, "nothing"), 0);
}
