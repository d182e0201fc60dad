// StoreSQL read-only lists: the external files behind the image and metadata
// layers of a workspace's projects, and the scene-level statistics values of
// an export set.
#include "store/datastore/StoreSQL.h"

#include "store/datastore/DSqlStmtHldr.h"

#include "found/sql/ISqlStmt.h"

// The files of the layers of the projects' own scenes, then those of their
// further scenes. The pattern is plain text with "*" for any run of
// characters; the dialect writes it as one escaped literal.
void StoreSQL::AppendLayerFiles(DVectorSafe<DString>* paths, int64_t wkspId, const char* pattern,
                                const char* table) {
  if (!paths) return;
  const char* const sceneLinks[2] = {"s.id", "s.parent_id"};
  for (const char* sceneLink : sceneLinks) {
    DString cond = pStmt->SqlLikeNoCase("e.filepath", DString(pattern ? pattern : ""));
    DString sql = DString::Printf("SELECT DISTINCT e.filepath FROM vyrt_extrn_files e, %s l, vyrt_scenes s, "
                                  "vyrt_project_vers v, vyrt_projects p WHERE %s AND e.id = l.file_id AND "
                                  "s.import_spec_id = l.import_spec_id AND v.scene_id = %s AND v.project_id = p.id "
                                  "AND p.workspace_id = ?",
                                  table, cond.GetStr(), sceneLink);
    DSqlStmtHldr hldr(pStmt);
    if (!hldr.Prepare(sql, false)) continue;
    hldr.BindI64(&wkspId);
    if (!hldr.Execute()) continue;
    while (hldr.FetchRow()) {
      DString path;
      hldr.NextStr(&path);
      paths->Add(path);
    }
  }
}

void StoreSQL::GetImgLayerFiles(DVectorSafe<DString>* paths, int64_t wkspId, const char* pattern) {
  AppendLayerFiles(paths, wkspId, pattern, "vyrt_img_layers");
}

void StoreSQL::GetMetaDataFiles(DVectorSafe<DString>* paths, int64_t wkspId, const char* pattern) {
  AppendLayerFiles(paths, wkspId, pattern, "vyrt_md_layers");
}

bool StoreSQL::LoadPrjctStatValues(int64_t expSetId, DMap<int64_t, DString>* values) {
  // Real values first: a text value of the same statistics type overwrites one.
  const char* const sql[2] = {
      "SELECT stat_type_id, value_real FROM vyrt_stat_data_real d, vyrt_export_sets t WHERE d.export_spec_id = "
      "t.export_spec_id AND t.set_id = ? AND img_obj_id IS NULL",
      "SELECT stat_type_id, value_text FROM vyrt_stat_data_text d, vyrt_export_sets t WHERE d.export_spec_id = "
      "t.export_spec_id AND t.set_id = ? AND img_obj_id IS NULL"};
  for (const char* text : sql) {
    DSqlStmtHldr hldr(pStmt);
    hldr.Prepare(text, false);
    hldr.BindId(&expSetId);
    if (!hldr.Execute()) return false;
    while (hldr.FetchRow()) {
      int64_t type = hldr.NextI64();
      DString value;
      hldr.NextStr(&value);
      if (values) (*values)[type] = value;
    }
  }
  return true;
}
