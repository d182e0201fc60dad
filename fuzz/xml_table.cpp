// XML tables: an XMLTable read from a document, its cells walked and typed,
// written back and read again.
#include "fuzz/FuzzSupport.h"

#include "found/xml/XMLNode.h"
#include "found/xml/XMLTable.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = vyrfuzz::Text(data, size);
  XMLNode doc;
  if (!doc.Load(text.c_str(), nullptr)) return 0;
  XMLTable table;
  table.FromXMLNode(&doc);
  int cols = table.GetColCount();
  for (int c = 0; c < cols; ++c) {
    XMLTableDscr::ColInfo* col = table.GetCol(c);
    if (!col) continue;
    col->GetType();
    col->GetIndex();
    table.IsCol(col->GetName());
  }
  for (table.MoveFrst(); table.Cont(); table.MoveNext()) {
    for (int c = -1; c <= cols; ++c) {
      table.IsRowValue(c);
      table.GetRowValueInt(c);
      table.GetRowValueDbl(c);
      table.GetRowValueStr(c);
    }
  }
  // What was read is written and read back with the same rows.
  std::unique_ptr<XMLNode> saved(table.ToXMLNode("table"));
  XMLTable back;
  back.FromXMLNode(saved.get());
  if (back.GetRowCount() != table.GetRowCount() || back.GetColCount() != table.GetColCount()) {
    std::fprintf(stderr, "table changed on its way back: %d x %d rows x columns became %d x %d\n",
                 table.GetRowCount(), table.GetColCount(), back.GetRowCount(), back.GetColCount());
    std::abort();
  }
  XMLTable merged(table);
  merged.Merge(back, 0);
  return 0;
}
