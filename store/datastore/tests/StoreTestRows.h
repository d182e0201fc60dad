// Rows of a query as "a|b|c" texts (NULL for a null value), read on the given
// connection, whose transaction is committed afterwards.
#pragma once

#include "found/sql/ISqlStmt.h"

#include <string>
#include <vector>

inline std::vector<std::string> QueryRows(ISqlStmt& db, const char* sql) {
  std::vector<std::string> rows;
  db.Init();
  if (db.Prepare(sql) && db.Execute()) {
    db.SetFetchSize(0);
    while (db.FetchData() > 0) {
      std::string row;
      for (int c = 0; c < db.GetColNum(); ++c) {
        const char* text = db.GetStr(c, nullptr);
        row += (c ? "|" : "") + std::string(text ? text : "NULL");
      }
      rows.push_back(row);
    }
  }
  db.Free();
  db.Commit();
  return rows;
}
