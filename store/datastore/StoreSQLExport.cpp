// StoreSQL export rows: export specifications with their sets, items and
// files, automatic projects, and the results of processed projects (series,
// statistics types, classes, levels, image objects and values).
#include "store/datastore/StoreSQL.h"

#include "store/datastore/DSqlStmtHldr.h"
#include "store/datastore/Query.h"
#include "store/export/ExportSpec.h"

#include "found/sql/ISqlStmt.h"

#include <vector>

namespace {

const int kPathWidth = 4000;
const int kItemNameWidth = 30;
const int kDrvrWidth = 16; // the driver_id column holds 15 characters
const int kOptnsWidth = 30;

int64_t* Ids(const int64_t* ids) { return const_cast<int64_t*>(ids); }

} // namespace

std::vector<int> StoreSQL::ExportFileBatches(const DVector<ExportSpec*>& specs) {
  std::vector<int> batches;
  int pending = 0;
  for (const ExportSpec* spec : specs) {
    if (!spec) continue;
    pending += spec->GetItemCount();
    if (pending > kExportFileBatch) {
      batches.push_back(pending);
      pending = 0;
    }
  }
  if (pending > 0) batches.push_back(pending);
  return batches;
}

// Every item gets a new file row; the files go in batches that close after
// the specification that takes them past kExportFileBatch rows.
bool StoreSQL::InsertExportSpecs(const DVector<ExportSpec*>& specs) {
  std::vector<ExportSpec*> list;
  for (ExportSpec* spec : specs)
    if (spec) list.push_back(spec);
  const int n = static_cast<int>(list.size());
  if (n < 1) return true;

  // Files, in item order; the project file of a specification is the file of
  // its project file item (k: its place among all items, from 1).
  std::vector<int64_t> fileIds;
  std::vector<size_t> prjctFileItems(list.size(), 0);
  int itemCount = 0;
  {
    const std::vector<int> batches = ExportFileBatches(specs);
    size_t batch = 0;
    QueryClmnStr paths(kPathWidth);
    int rows = 0;
    for (size_t s = 0; s < list.size(); ++s) {
      ExportSpec* spec = list[s];
      spec->SetPrjctFileID(0);
      const ExportItem* prjctFile = spec->GetPrjctFileItem();
      for (int i = 0; i < spec->GetItemCount(); ++i) {
        const ExportItem* item = spec->GetItem(i);
        paths.SetRow(rows++, item->GetPathDirect());
        ++itemCount;
        if (item == prjctFile) prjctFileItems[s] = static_cast<size_t>(itemCount);
      }
      if (batch < batches.size() && rows == batches[batch]) {
        std::vector<int64_t> ids(static_cast<size_t>(rows), 0);
        if (!InsertExtrnFiles(paths.GetData(), kPathWidth, ids.data(), rows)) return false;
        fileIds.insert(fileIds.end(), ids.begin(), ids.end());
        paths.Reset();
        rows = 0;
        ++batch;
      }
    }
  }
  for (size_t s = 0; s < list.size(); ++s)
    if (prjctFileItems[s] != 0) list[s]->SetPrjctFileID(fileIds[prjctFileItems[s] - 1]);

  // Specification rows; each new one forms its own set and takes over the
  // members of the set it belonged to.
  const size_t count = list.size();
  std::vector<int64_t> specIds(count, 0), formerSets(count, 0);
  {
    DSqlStmtHldr hldr(pStmt);
    hldr.PrepareSeq("vyrs_export_specs", "INSERT INTO vyrt_export_specs (id) VALUES (?)", specIds.data(), n, false);
    hldr->SetParamSize(n);
    hldr.BindSeq();
    if (!hldr.Execute()) return false;
    for (size_t s = 0; s < count; ++s) {
      formerSets[s] = list[s]->GetExpSetID();
      list[s]->SetObjID(specIds[s]);
      list[s]->SetExpSetID(specIds[s]);
    }
    hldr.Prepare("INSERT INTO vyrt_export_sets (set_id, export_spec_id) VALUES (?,?)", false);
    hldr->SetParamSize(n);
    hldr.BindI64(specIds.data());
    hldr.BindI64(specIds.data());
    if (!hldr.Execute()) return false;
    hldr.Prepare("INSERT INTO vyrt_export_sets (set_id, export_spec_id) SELECT TO_NUMBER(?), export_spec_id FROM "
                 "vyrt_export_sets WHERE set_id = ?",
                 true);
    hldr->SetParamSize(n);
    hldr.BindI64(specIds.data());
    hldr.BindI64(formerSets.data());
    if (!hldr.Execute()) return false;
  }
  if (itemCount == 0) return true;

  // Item rows, in the order of the files.
  std::vector<int64_t> itemSpecs, rlstVers;
  std::vector<int> types, versions, loaded;
  QueryClmnStr names(kItemNameWidth), drivers(kDrvrWidth), options(kOptnsWidth);
  names.SetRowCount(itemCount);
  drivers.SetRowCount(itemCount);
  options.SetRowCount(itemCount);
  for (const ExportSpec* spec : list)
    for (int i = 0; i < spec->GetItemCount(); ++i) {
      const ExportItem* item = spec->GetItem(i);
      const int row = static_cast<int>(itemSpecs.size());
      itemSpecs.push_back(spec->GetObjID());
      names.SetRow(row, item->GetName());
      types.push_back(static_cast<int>(item->GetType()));
      drivers.SetRow(row, item->GetDriver());
      options.SetRow(row, item->GetOptns());
      versions.push_back(item->GetVersion());
      rlstVers.push_back(item->GetRlstVerID());
      loaded.push_back(item->IsLoaded() ? 1 : 0);
    }
  // ruleset_ver_id is NOT NULL: an item without a rule-set version keeps 0.
  DSqlStmtHldr hldr(pStmt);
  hldr.PrepareSeq("vyrs_export_items",
                  "INSERT INTO vyrt_export_items (id, export_spec_id, name, type, file_id, driver_id, options, "
                  "project_ver, ruleset_ver_id, loaded) VALUES ((NULL),?,?,?,?,?,?,?,?,?)",
                  nullptr, 1, true);
  hldr->SetParamSize(itemCount);
  hldr.BindI64(itemSpecs.data());
  hldr.BindStr(names.GetData(), kItemNameWidth);
  hldr.BindI32(types.data());
  hldr.BindI64(fileIds.data());
  hldr.BindStr(drivers.GetData(), kDrvrWidth);
  hldr.BindStr(options.GetData(), kOptnsWidth);
  hldr.BindI32(versions.data());
  hldr.BindI64(rlstVers.data());
  hldr.BindI32(loaded.data());
  return hldr.Execute();
}

// A specification whose statement fails keeps its items; the others get
// their stored items in the order they were written.
bool StoreSQL::LoadExportItems(const DVector<ExportSpec*>& specs) {
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("SELECT name, filepath, type, driver_id, options, project_ver, ruleset_ver_id, loaded FROM "
               "vyrt_export_items e, vyrt_extrn_files f WHERE f.id = e.file_id AND e.export_spec_id = ? ORDER BY e.id",
               false);
  for (ExportSpec* spec : specs) {
    if (!spec) continue;
    int64_t id = spec->GetObjID();
    hldr.SetParam(0);
    hldr.BindId(&id);
    if (!hldr.Execute()) return false;
    spec->RmvAllItems();
    while (hldr.FetchRow()) {
      ExportItem item;
      DString name, path, driver, options;
      hldr.NextStr(&name);
      hldr.NextStr(&path);
      int type = hldr.NextI32();
      hldr.NextStr(&driver);
      hldr.NextStr(&options);
      item.SetName(name);
      item.SetTypeDriver(static_cast<ExportItem::EItemType>(type), driver);
      item.SetPath(path);
      item.SetOptns(options);
      item.SetVersion(hldr.NextI32());
      item.SetRlstVerID(hldr.NextI64());
      item.SetLoaded(hldr.NextI32() > 0);
      spec->AddItem(item);
    }
    spec->SetObjID(id);
  }
  return true;
}

bool StoreSQL::SetExportItemsLoaded(const int64_t* specIds, const char* names, int width, int count) {
  if (count < 1) return true;
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("UPDATE vyrt_export_items SET loaded = '1' WHERE export_spec_id = ? AND name = ?", false);
  hldr->SetParamSize(count);
  hldr.BindI64(Ids(specIds));
  hldr.BindStr(names, width);
  return hldr.Execute();
}

bool StoreSQL::UpdateWkspExportItemsLoaded(int64_t wkspId) {
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("UPDATE vyrt_export_items SET loaded = '2' WHERE loaded = '1' AND export_spec_id IN (SELECT "
               "v.export_spec_id FROM vyrt_projects p, vyrt_project_vers v  WHERE p.id = v.project_id AND "
               "p.workspace_id = ?)",
               false);
  hldr.BindId(&wkspId);
  return hldr.Execute();
}

bool StoreSQL::InsertAutoPrjcts(const int64_t* specIds, const int64_t* parentIds, int count) {
  if (count < 1) return true;
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("INSERT INTO vyrt_auto_projects (export_spec_id, project_id) SELECT TO_NUMBER(?), id FROM vyrt_projects "
               "WHERE parent_id = ? AND auto_project = '1' AND workspace_id IS NOT NULL",
               true);
  hldr->SetParamSize(count);
  hldr.BindI64(Ids(specIds));
  hldr.BindI64(Ids(parentIds));
  return hldr.Execute();
}

// ---------------------------------------------------------------- find or insert

// The first name is looked up under its key; found: its id and false. Else
// all n are inserted: their new ids and the result of the insert. A failure
// leaves every id 0 with the store's error set.
bool StoreSQL::FindOrInsertName(const char* table, const char* keyCol, const char* names, int width,
                                const int64_t* keys, int64_t* ids, int count) {
  if (count < 1 || !ids) return true;
  auto fail = [&]() {
    for (int i = 0; i < count; ++i) ids[i] = 0;
    return false;
  };
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare(DString::Printf("SELECT id FROM %s WHERE %s = ? AND name = ?", table, keyCol), false);
  hldr.BindI64(Ids(keys));
  hldr.BindStr(names, width);
  if (!hldr.Execute()) return fail();
  if (hldr.FetchRow()) {
    ids[0] = hldr.NextI64();
    return false;
  }
  DString seq = DString::Printf("vyrs_%s", table + 5);
  hldr.PrepareSeq(seq, DString::Printf("INSERT INTO %s (id, %s, name) VALUES (?,NULLIF(?,0),?)", table, keyCol), ids,
                  count, true);
  hldr->SetParamSize(count);
  hldr.BindSeq();
  hldr.BindI64(Ids(keys));
  hldr.BindStr(names, width);
  if (!hldr.Execute()) return fail();
  return true;
}

bool StoreSQL::FindOrInsertSeries(const char* names, int width, const int64_t* specIds, int64_t* ids, int count) {
  return FindOrInsertName("vyrt_series", "export_spec_id", names, width, specIds, ids, count);
}

bool StoreSQL::FindOrInsertStatType(const char* names, int width, const int64_t* rlstVerIds, int64_t* ids,
                                    int count) {
  return FindOrInsertName("vyrt_stat_types", "ruleset_ver_id", names, width, rlstVerIds, ids, count);
}

bool StoreSQL::FindOrInsertClss(const char* names, int width, const int64_t* rlstVerIds, int64_t* ids, int count) {
  return FindOrInsertName("vyrt_classes", "ruleset_ver_id", names, width, rlstVerIds, ids, count);
}

bool StoreSQL::FindOrInsertObjLvl(const char* names, int width, const int64_t* rlstVerIds, int64_t* ids, int count) {
  return FindOrInsertName("vyrt_obj_levels", "ruleset_ver_id", names, width, rlstVerIds, ids, count);
}

// ---------------------------------------------------------------- results

bool StoreSQL::InsertImgObjs(const int64_t* specIds, const int64_t* objIds, const int64_t* seriesIds,
                             const int64_t* levelIds, const int* innerX, const int* innerY, const int64_t* classIds,
                             int count) {
  if (count < 1) return true;
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("INSERT INTO vyrt_image_objs (export_spec_id, id, series_id, level_id, inner_x, inner_y, class_id) "
               "VALUES (?,?,NULLIF(?,0),NULLIf(?,0),?,?,NULLIF(?,0))",
               true);
  hldr->SetParamSize(count);
  hldr.BindI64(Ids(specIds));
  hldr.BindI64(Ids(objIds));
  hldr.BindI64(Ids(seriesIds));
  hldr.BindI64(Ids(levelIds));
  hldr.BindI32(const_cast<int*>(innerX));
  hldr.BindI32(const_cast<int*>(innerY));
  hldr.BindI64(Ids(classIds));
  return hldr.Execute();
}

bool StoreSQL::InsertStatDataReal(const int64_t* specIds, const int64_t* objIds, const int64_t* statTypeIds,
                                  const double* values, int count) {
  if (count < 1) return true;
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("INSERT INTO vyrt_stat_data_real (export_spec_id, img_obj_id, stat_type_id, value_real) VALUES "
               "(?,NULLIF(?,0),?,?)",
               true);
  hldr->SetParamSize(count);
  hldr.BindI64(Ids(specIds));
  hldr.BindI64(Ids(objIds));
  hldr.BindI64(Ids(statTypeIds));
  hldr.BindDbl(const_cast<double*>(values));
  return hldr.Execute();
}

// Row by row; the first failing row ends the operation with false.
bool StoreSQL::InsertStatDataText(const int64_t* specIds, const int64_t* objIds, const int64_t* statTypeIds,
                                  const char* const* texts, int count) {
  if (count < 1) return true;
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("INSERT INTO vyrt_stat_data_text (export_spec_id, img_obj_id, stat_type_id, value_text) VALUES "
               "(?,NULLIF(?,0),?,?)",
               true);
  for (int i = 0; i < count; ++i) {
    hldr.SetParam(0);
    hldr.BindI64(specIds ? Ids(specIds + i) : nullptr);
    hldr.BindI64(objIds ? Ids(objIds + i) : nullptr);
    hldr.BindI64(statTypeIds ? Ids(statTypeIds + i) : nullptr);
    hldr.BindStr(texts ? texts[i] : nullptr);
    if (!hldr.Execute()) return false;
  }
  return true;
}

bool StoreSQL::RemovePrjctStats(const int64_t* prjctIds, int count) {
  if (count < 1) return true;
  DSqlStmtHldr hldr(pStmt);
  for (const char* table : {"vyrt_stat_data_text", "vyrt_stat_data_real", "vyrt_image_objs"}) {
    hldr.Prepare(DString::Printf("DELETE FROM %s WHERE export_spec_id IN (SELECT export_spec_id FROM "
                                 "vyrt_project_vers WHERE project_id = ?)",
                                 table),
                 false);
    hldr->SetParamSize(count);
    hldr.BindI64(Ids(prjctIds));
    if (!hldr.Execute()) return false;
  }
  return true;
}

bool StoreSQL::LoadStatType(int64_t statTypeId, DString* name, int64_t* rlstVerId) {
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("SELECT name, ruleset_ver_id FROM vyrt_stat_types WHERE id = ?", false);
  hldr.BindId(&statTypeId);
  if (!hldr.Execute() || !hldr.FetchRow()) return false;
  DString text;
  hldr.NextStr(&text);
  int64_t verId = hldr.NextI64();
  if (name) *name = text;
  if (rlstVerId) *rlstVerId = verId;
  return true;
}
