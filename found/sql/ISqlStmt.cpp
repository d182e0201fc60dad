// ISqlStmt: default operations and statement-building helpers.
#include "found/sql/ISqlStmt.h"

#include "found/misc/DRegEx.h"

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

namespace {

// Rebuilds the text with every run outside quoted literals, quoted identifiers
// and comments passed through edit; gives the sum of edit's counts.
template <class Edit>
int EditOutsideQuotes(DString& sql, Edit edit) {
  const char* p = sql.GetStr();
  DString out;
  int count = 0;
  const char* runStart = p;
  auto copy = [&](const char* from, const char* end) {
    DString part;
    if (end > from) part.SetString(from, static_cast<int>(end - from));
    return part;
  };
  auto flushOutside = [&](const char* end) {
    DString part = copy(runStart, end);
    if (!part.IsEmpty()) count += edit(part);
    out += part;
  };
  while (*p) {
    const char* skipEnd = nullptr;
    if (*p == '\'' || *p == '"') {
      char quote = *p;
      const char* q = p + 1;
      while (*q) {
        if (*q == quote) {
          if (q[1] == quote) {
            q += 2; // doubled quote stays inside
            continue;
          }
          ++q;
          break;
        }
        ++q;
      }
      skipEnd = q;
    } else if (p[0] == '-' && p[1] == '-') {
      // Comments are passed over whole: a quote in them opens no literal.
      const char* q = p;
      while (*q && *q != '\n') ++q;
      skipEnd = q;
    } else if (p[0] == '/' && p[1] == '*') {
      const char* end = std::strstr(p + 2, "*/");
      skipEnd = end ? end + 2 : p + std::strlen(p);
    }
    if (!skipEnd) {
      ++p;
      continue;
    }
    flushOutside(p);
    out += copy(p, skipEnd);
    p = runStart = skipEnd;
  }
  flushOutside(p);
  if (count > 0) sql = out;
  return count;
}

} // namespace

int ISqlStmt::ReplaceOutsideQuotes(DString& sql, const char* from, const char* to) {
  if (!from || !*from) return 0;
  if (!to) to = "";
  return EditOutsideQuotes(sql, [&](DString& run) { return run.Replace(from, to); });
}

int ISqlStmt::ReplaceRegexOutsideQuotes(DString& sql, const char* pattern, const char* format) {
  if (!pattern || !*pattern) return 0;
  DRegEx re(pattern);
  return EditOutsideQuotes(sql, [&](DString& run) {
    DString before(run);
    re.Replace(run, DString(format ? format : ""));
    return run == before ? 0 : 1;
  });
}
