// Text that becomes SQL: the back ends' Translate, the MSSQL PrepareSeq
// rewriting, SqlLike patterns, ConvertDate and the ODBC table's %identifier%
// placeholders. Property: outside text never changes a statement's quoted
// literals, and a pattern or date stays one literal.
#include "fuzz/FuzzSupport.h"

#include "dataif/tbx/TBXOdbcTable.h"
#include "found/sql/SQLite.h"
#include "found/sql/SqlOdbc.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The quoted parts of a statement as SQL reads it: literals ('...') and quoted
// identifiers ("..."), doubled quotes inside, comments passed over; an
// unterminated one runs to the end.
std::vector<std::string> Quoted(const std::string& sql) {
  std::vector<std::string> out;
  size_t i = 0, n = sql.size();
  while (i < n) {
    char c = sql[i];
    if (c == '\'' || c == '"') {
      size_t start = i++;
      while (i < n) {
        if (sql[i] == c) {
          if (i + 1 < n && sql[i + 1] == c) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      out.push_back(sql.substr(start, i - start));
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      size_t end = sql.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
    } else {
      ++i;
    }
  }
  return out;
}

// The statement without its quoted parts.
std::string Outside(const std::string& sql) {
  std::string out = sql;
  for (const std::string& q : Quoted(sql)) {
    size_t at = out.find(q);
    if (at != std::string::npos) out.replace(at, q.size(), "#");
  }
  return out;
}

[[noreturn]] void Fail(const char* what, const std::string& in, const std::string& out) {
  std::fprintf(stderr, "%s changed the quoted parts:\n in:  %s\n out: %s\n", what, in.c_str(), out.c_str());
  std::abort();
}

// The literals that Translate writes itself ("DATETIME('now','localtime')").
bool Added(const std::string& quoted) { return quoted == "'now'" || quoted == "'localtime'"; }

void SameQuoted(const char* what, const std::string& in, const DString& out) {
  std::vector<std::string> before = Quoted(in), after = Quoted(out.GetStr());
  std::erase_if(before, Added);
  std::erase_if(after, Added);
  if (before != after) Fail(what, in, out.GetStr());
}

// A generated statement whose only outside part is the one literal pattern.
void OneLiteral(const char* what, const std::string& pattern, const DString& sql, const char* expected) {
  if (Outside(sql.GetStr()) != expected) Fail(what, pattern, sql.GetStr());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = vyrfuzz::Text(data, size);
  text = text.c_str(); // statements are C texts
  SQLite sqlite;
  SqlOdbcMSSQL mssql;

  DString sql(text.c_str());
  SameQuoted("SQLite::Translate", text, sqlite.Translate(sql));
  sql = text.c_str();
  SameQuoted("SqlOdbcMSSQL::Translate", text, mssql.Translate(sql));
  // The MSSQL PrepareSeq rewriting (the statement itself needs a connection).
  sql = text.c_str();
  ISqlStmt::ReplaceOutsideQuotes(sql, ", id)", ")");
  ISqlStmt::ReplaceOutsideQuotes(sql, ",?)", ")");
  SameQuoted("PrepareSeq rewriting", text, sql);
  int64_t ids[2] = {0, 0};
  mssql.PrepareSeq("seq", text.c_str(), ids, 2);

  DVectorSafe<DString> names;
  DString parsed = TBXOdbcTable::ParsePlaceholders(text.c_str(), names);
  SameQuoted("TBXOdbcTable::ParsePlaceholders", text, parsed);

  // Patterns and dates become one literal; the rest of the statement is fixed.
  OneLiteral("SQLite::SqlLike", text, sqlite.SqlLike("c", text.c_str()), "c GLOB #");
  OneLiteral("SQLite::SqlLikeNoCase", text, sqlite.SqlLikeNoCase("c", text.c_str()), "c LIKE # ESCAPE #");
  OneLiteral("ISqlStmt::SqlLike", text, mssql.SqlLike("c", text.c_str()), "c LIKE # ESCAPE #");
  OneLiteral("ISqlStmt::SqlLikeNoCase", text, mssql.SqlLikeNoCase("c", text.c_str()),
             "LOWER(c) LIKE LOWER(#) ESCAPE #");
  DString date;
  if (sqlite.ConvertDate(text.c_str(), &date) && Quoted(date.GetStr()).size() != 1) Fail("SQLite::ConvertDate", text, date.GetStr());
  return 0;
}
