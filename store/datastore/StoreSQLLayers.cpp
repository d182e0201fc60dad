// StoreSQL layer entries: the conversion text of a stored metadata entry,
// read when it is first needed.
#include "store/datastore/StoreSQL.h"

#include "store/datastore/DSqlStmtHldr.h"
#include "store/model/MetaData.h"

#include "found/sql/ISqlStmt.h"

bool StoreSQL::LoadMetaDataCnvrt(MetaData* meta) {
  if (!meta) return false;
  int64_t id = meta->GetObjID();
  DString text;
  {
    DSqlStmtHldr hldr(pStmt);
    hldr.Prepare("SELECT conversion FROM vyrt_md_layers WHERE id = ?", false);
    hldr.BindI64(&id);
    if (!hldr.Execute() || !hldr.FetchRow()) return false;
    hldr.NextStr(&text);
  }
  meta->SetMetaDataCnvrt(text);
  return true;
}
