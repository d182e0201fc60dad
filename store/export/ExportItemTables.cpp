// ExportItem: opening a written result table for reading.
#include "store/export/ExportItem.h"

#include "dataif/tbx/TBXFile.h"
#include "dataif/tbx/TBXOdbcTable.h"
#include "found/file/DFile.h"

namespace {

// False when the map already holds key; else records it.
bool FirstOpening(DMap<DString, bool>* opened, const DString& key) {
  if (!opened) return true;
  if (opened->Find(key) != opened->end()) return false;
  (*opened)[key] = true;
  return true;
}

} // namespace

IAttrData* ExportItem::OpenAsTBX(DMap<DString, bool>* opened) const {
  if (!IsEnabled()) return nullptr;
  if (sDriver == "CSV" || sDriver == "TCSV" || sDriver == "TXT") {
    DString path = GetPath();
    if (!FirstOpening(opened, path)) return nullptr;
    DFile file(path.GetStr());
    if (!file.Exist()) return nullptr;
    return new TBXFile(file);
  }
  if (sDriver == "ODBC") {
    if (!FirstOpening(opened, GetPath() + "##" + sSqlSel)) return nullptr;
    return new TBXOdbcTable(GetPath().GetStr(), sSqlSel.GetStr(), 0);
  }
  return nullptr;
}

void ExportItem::CloseTBX(IAttrData* table) { delete table; }
