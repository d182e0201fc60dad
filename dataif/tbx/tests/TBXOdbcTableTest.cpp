// TBXOdbcTable over unixODBC and the SQLite ODBC driver.
#include "dataif/tbx/TBXOdbcTable.h"

#include "found/sql/SQLite.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A database file reached DSN-less through the SQLite ODBC driver.
struct Db {
  vyrtest::TempDir dir;
  std::string path = dir / "results.db";
  std::string connection = "DRIVER=SQLite3;Database=" + path;

  explicit Db(const char* setup) {
    SQLite db;
    EXPECT_TRUE(db.OpenDB(path.c_str()));
    EXPECT_TRUE(db.Execute(setup)) << db.GetErrorMsg().GetStr();
    EXPECT_TRUE(db.Commit());
  }
  void Run(const char* sql) {
    SQLite db;
    EXPECT_TRUE(db.OpenDB(path.c_str()));
    EXPECT_TRUE(db.Execute(sql)) << db.GetErrorMsg().GetStr();
    EXPECT_TRUE(db.Commit());
  }
  // Every row of a query as text, cells joined by '|'.
  std::vector<std::string> Rows(const char* query) {
    SQLite db;
    EXPECT_TRUE(db.OpenDB(path.c_str()));
    EXPECT_TRUE(db.Prepare(query));
    EXPECT_TRUE(db.Execute());
    std::vector<std::string> rows;
    while (db.FetchData() == 1) {
      std::string row;
      for (int c = 0; c < db.GetColNum(); ++c) {
        DString cell;
        if (c) row += "|";
        row += db.GetStr(c, &cell);
      }
      rows.push_back(row);
    }
    return rows;
  }
};

} // namespace

TEST(TBXOdbcTable, Placeholders) {
  struct Case {
    const char* in;
    const char* out;
    std::vector<std::string> names;
  } cases[] = {
      {"INSERT INTO t(r,f,v) VALUES(%row%,%feature%,%value%)", "INSERT INTO t(r,f,v) VALUES(?,?,?)",
       {"row", "feature", "value"}},
      {"SELECT '%row%', \"%x%\" FROM t WHERE a LIKE '50%' AND b=%b_1%", "SELECT '%row%', \"%x%\" FROM t WHERE a LIKE '50%' AND b=?",
       {"b_1"}},
      {"x %% y %1% %row%%row%", "x %% y %1% ??", {"row", "row"}},
      {"it''s %v% 'a''%v%'", "it''s ? 'a''%v%'", {"v"}},
      // A quote in a comment opens no literal; a placeholder in a comment is no parameter.
      {"SELECT 1 -- it's\n, '%v%' /* %w% ' */, %x%", "SELECT 1 -- it's\n, '%v%' /* %w% ' */, ?", {"x"}},
      {"a -- %v%", "a -- %v%", {}},
      {"a /* '", "a /* '", {}},
  };
  for (const auto& c : cases) {
    DVectorSafe<DString> names;
    EXPECT_STREQ(TBXOdbcTable::ParsePlaceholders(c.in, names).GetStr(), c.out);
    std::vector<std::string> got;
    for (const DString& n : names) got.push_back(n.GetStr());
    EXPECT_EQ(got, c.names) << c.in;
  }
}

TEST(TBXOdbcTable, RowFeatureValueWritesOneRowPerCell) {
  Db db("CREATE TABLE t (r INTEGER, f TEXT, v TEXT)");
  {
    TBXOdbcTable table(db.connection.c_str(), "INSERT INTO t(r,f,v) VALUES(%row%,%feature%,%value%)", 1);
    ASSERT_FALSE(table.IsError()) << table.GetErrorMsg().GetStr();
    EXPECT_STREQ(table.GetStatement().GetStr(), "INSERT INTO t(r,f,v) VALUES(?,?,?)");
    ASSERT_TRUE(table.InitTable(1, 3));
    for (const char* col : {"area", "count", "label"}) ASSERT_TRUE(table.AddCol(col, eTBXColInt));
    table.AddRow();
    EXPECT_TRUE(table.WriteDouble(2.5));
    EXPECT_TRUE(table.WriteInt(4));
    EXPECT_TRUE(table.WriteString("lake"));
    EXPECT_TRUE(db.Rows("SELECT COUNT(*) FROM t").front() == "0"); // nothing committed yet
    table.Finish();
    EXPECT_FALSE(table.IsError()) << table.GetErrorMsg().GetStr();
  }
  EXPECT_EQ(db.Rows("SELECT r, f, v FROM t ORDER BY rowid"),
            (std::vector<std::string>{"1|area|2.5", "1|count|4", "1|label|lake"}));
}

TEST(TBXOdbcTable, ColumnPlaceholdersAreBufferedPerRow) {
  Db db("CREATE TABLE t (a INTEGER, b INTEGER, f TEXT, v INTEGER)");
  {
    TBXOdbcTable table(db.connection.c_str(), "INSERT INTO t VALUES(%a%, %b%, %feature%, %value%)", 1);
    table.InitTable(0, 2); // fewer buffers than columns: they grow
    for (const char* col : {"a", "b", "c", "d"}) table.AddCol(col, eTBXColInt);
    for (int row = 0; row < 2; ++row) {
      table.AddRow();
      EXPECT_TRUE(table.WriteInt(10 + row)); // a: buffered
      EXPECT_TRUE(table.WriteInt(20 + row)); // b: buffered
      EXPECT_TRUE(table.WriteInt(30 + row)); // c: executes
      EXPECT_TRUE(table.WriteInt(40 + row)); // d: executes
    }
    table.Finish();
    EXPECT_FALSE(table.IsError()) << table.GetErrorMsg().GetStr();
  }
  EXPECT_EQ(db.Rows("SELECT a, b, f, v FROM t ORDER BY rowid"),
            (std::vector<std::string>{"10|20|c|30", "10|20|d|40", "11|21|c|31", "11|21|d|41"}));

  Db plain("CREATE TABLE n (x INTEGER)");
  {
    TBXOdbcTable table(plain.connection.c_str(), "INSERT INTO n VALUES(1)", 1);
    table.AddCol("p", eTBXColInt);
    table.AddCol("q", eTBXColString);
    table.AddRow();
    table.WriteInt(5);
    table.WriteString("s");
    table.Finish();
  }
  EXPECT_EQ(plain.Rows("SELECT COUNT(*) FROM n"), std::vector<std::string>{"2"});
}

TEST(TBXOdbcTable, ReadsForwardOnly) {
  Db db("CREATE TABLE t (id INTEGER, v DOUBLE, name TEXT)");
  db.Run("INSERT INTO t VALUES (1, 0.5, 'one'), (2, 1.5, 'two'), (3, 2.5, 'three'), (4, 3.5, 'four')");
  TBXOdbcTable table(db.connection.c_str(), "SELECT id, v, name FROM t WHERE name <> '%x%' ORDER BY id", 0);
  ASSERT_FALSE(table.IsError()) << table.GetErrorMsg().GetStr();
  EXPECT_EQ(table.GetNumRow(), 4);
  EXPECT_EQ(table.GetNumCol(), 3);
  EXPECT_TRUE(table.IsInit());
  EXPECT_STREQ(table.GetColName(2), "name");
  EXPECT_EQ(table.GetColType(0), eTBXColInt);
  EXPECT_EQ(table.GetColType(1), eTBXColDouble);
  EXPECT_EQ(table.GetColType(2), eTBXColString);
  EXPECT_EQ(table.GetColType(3), eTBXColNone);

  EXPECT_EQ(table.ReadInt(0, 0), 1);
  EXPECT_STREQ(table.ReadString(0, 2), "one");
  // Ahead of the cursor: fetched forward to the row asked for.
  EXPECT_DOUBLE_EQ(table.ReadDouble(2, 1), 2.5);
  EXPECT_STREQ(table.ReadString(2, 2), "three");
  EXPECT_FALSE(table.IsError());
  // Behind the cursor: refused.
  EXPECT_EQ(table.ReadInt(1, 0), 0);
  EXPECT_TRUE(table.IsError());
  DString msg = table.GetErrorMsg(true);
  EXPECT_NE(msg.Find("forward only"), -1) << msg.GetStr();
  EXPECT_EQ(table.ReadInt(3, 0), 4);
  // Past the end: defaults without an error.
  EXPECT_EQ(table.ReadInt(4, 0), 0);
  EXPECT_STREQ(table.ReadString(9, 2), "");
  EXPECT_FALSE(table.IsError()) << table.GetErrorMsg().GetStr();
}

TEST(TBXOdbcTable, ABadConnectionLeavesTheConnectionsMessage) {
  vyrtest::TempDir dir;
  TBXOdbcTable table("DRIVER=NoSuchOdbcDriver;Database=x", "SELECT 1", 0);
  EXPECT_TRUE(table.IsError());
  DString msg = table.GetErrorMsg(true);
  EXPECT_EQ(msg.Find("ODBC: "), 0) << msg.GetStr();
  EXPECT_EQ(table.GetNumRow(), 0);
  EXPECT_EQ(table.GetNumCol(), 0);
  EXPECT_FALSE(table.IsInit());

  Db db("CREATE TABLE t (a INTEGER)");
  TBXOdbcTable bad(db.connection.c_str(), "SELECT nothing FROM nowhere", 0);
  EXPECT_TRUE(bad.IsError());
  EXPECT_EQ(bad.GetNumRow(), 0);
  bad.ClearError();
}
