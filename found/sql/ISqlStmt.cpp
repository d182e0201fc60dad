// ISqlStmt: default operations and statement-building helpers.
#include "found/sql/ISqlStmt.h"

#include <cstring>

bool ISqlStmt::PrepareSeq(const char*, const char*, int64_t*, int) { return false; }
void ISqlStmt::BindParamSeq(int) {}
int64_t ISqlStmt::GetLastSeqVal() { return 0; }
void ISqlStmt::SetDebugOn() {}
bool ISqlStmt::HasSequences() { return false; }
bool ISqlStmt::DetachWithNull() { return true; }
DString& ISqlStmt::Translate(DString& sql) { return sql; }
bool ISqlStmt::ConvertDate(const char*, DString*) const { return false; }

DString ISqlStmt::SqlLike(const char* column, DString pattern) {
  DString literal = QuoteLiteral(EscapeLike(PatternText(pattern)));
  return DString::Printf("%s LIKE %s ESCAPE '#'", column ? column : "", literal.GetStr());
}

DString ISqlStmt::SqlLikeNoCase(const char* column, DString pattern) {
  DString literal = QuoteLiteral(EscapeLike(PatternText(pattern)));
  return DString::Printf("LOWER(%s) LIKE LOWER(%s) ESCAPE '#'", column ? column : "", literal.GetStr());
}

DString ISqlStmt::SqlStdDev(const char* column) { return DString::Printf("STDDEV(%s)", column ? column : ""); }

void ISqlStmt::AppendError(const char* text) {
  if (!text || !*text) return;
  DString msg = GetErrorMsg(true);
  msg += text;
  SetErrorMsg("%s", msg.GetStr());
}

DString ISqlStmt::PatternText(const DString& pattern) {
  const char* p = pattern.GetStr();
  size_t n = std::strlen(p);
  if (n < 2 || p[0] != '\'' || p[n - 1] != '\'') return pattern;
  // A well-formed literal: every quote inside is doubled.
  DString inner;
  for (size_t i = 1; i + 1 < n; ++i) {
    if (p[i] == '\'') {
      if (i + 2 < n && p[i + 1] == '\'') {
        inner += '\'';
        ++i;
        continue;
      }
      return pattern;
    }
    inner += p[i];
  }
  return inner;
}

DString ISqlStmt::QuoteLiteral(const char* text) {
  DString out("'");
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\'') out += '\'';
    out += *p;
  }
  out += '\'';
  return out;
}

DString ISqlStmt::EscapeLike(const DString& text) {
  DString out(text);
  out.Replace("#", "##");
  out.Replace("%", "#%");
  out.Replace("_", "#_");
  out.Replace("*", "%");
  return out;
}

int ISqlStmt::ReplaceOutsideQuotes(DString& sql, const char* from, const char* to) {
  if (!from || !*from) return 0;
  if (!to) to = "";
  const char* p = sql.GetStr();
  size_t fromLen = std::strlen(from);
  DString out;
  int count = 0;
  char quote = 0;
  const char* runStart = p;
  auto flush = [&](const char* end) {
    if (end > runStart) {
      DString part;
      part.SetString(runStart, static_cast<int>(end - runStart));
      out += part;
    }
  };
  while (*p) {
    if (quote) {
      if (*p == quote) {
        if (p[1] == quote) {
          p += 2; // doubled quote stays inside
          continue;
        }
        quote = 0;
      }
      ++p;
      continue;
    }
    if (*p == '\'' || *p == '"') {
      quote = *p++;
      continue;
    }
    // Comments are passed over whole: a quote in them opens no literal.
    if (p[0] == '-' && p[1] == '-') {
      while (*p && *p != '\n') ++p;
      continue;
    }
    if (p[0] == '/' && p[1] == '*') {
      const char* end = std::strstr(p + 2, "*/");
      p = end ? end + 2 : p + std::strlen(p);
      continue;
    }
    if (std::strncmp(p, from, fromLen) == 0) {
      flush(p);
      out += to;
      p += fromLen;
      runStart = p;
      ++count;
      continue;
    }
    ++p;
  }
  if (count == 0) return 0;
  flush(p);
  sql = out;
  return count;
}
