// Rows of a workspace store as another program may have left them: the parts
// of the input become the values of layer, alias, metadata, export item and
// rule-set rows (any value in any column, as SQLite keeps it), which the
// store's loaders then read into the model. The rows are rolled back after
// each input.
#include "fuzz/FuzzSupport.h"

#include "store/datastore/DSqlStmtHldr.h"
#include "store/datastore/RulesetStore.h"
#include "store/datastore/StoreConn.h"
#include "store/datastore/StoreSQL.h"
#include "store/export/ExportSpec.h"
#include "store/model/ImgLayer.h"
#include "store/model/MetaData.h"
#include "store/model/Project.h"
#include "store/model/ThmLayer.h"
#include "store/workspace/Wksp.h"

#include <string>
#include <vector>

namespace {

StoreSQL* gStore = nullptr;

// The statements that take the parts as their values, in order.
const char* const kRows[] = {
    "INSERT INTO vyrt_extrn_files (id, filepath) VALUES (1, ?)",
    "INSERT INTO vyrt_geoinfos (id, lower_left_x, size_x, slice_no, frame_res, unit_type, coord_sys_name, fit_flag) "
    "VALUES (1, ?, ?, ?, ?, ?, ?, ?)",
    "INSERT INTO vyrt_img_layers (id, import_spec_id, alias, file_id, driver_id, chnl_idx, geo_info_id, "
    "pxl_data_type, no_data_apply, no_data_value, scan_magnif) VALUES (1, 7, ?, 1, ?, ?, 1, ?, ?, ?, ?)",
    "INSERT INTO vyrt_thm_layers (id, import_spec_id, alias, file_id, driver_id, geo_info_id, attr_file_id, "
    "id_col_label, geom_type, diag_neighbour, no_data_apply) VALUES (?, 7, ?, 1, ?, 1, 1, ?, ?, ?, ?)",
    "INSERT INTO vyrt_attr_aliases (thm_layer_id, attr, alias) VALUES (?, ?, ?)",
    "INSERT INTO vyrt_md_layers (id, import_spec_id, alias, file_id, driver_id, conversion) VALUES (?, 7, ?, 1, ?, ?)",
    "INSERT INTO vyrt_export_items (id, export_spec_id, name, type, file_id, driver_id, options, project_ver, "
    "ruleset_ver_id, loaded) VALUES (1, 3, ?, ?, 1, ?, ?, ?, ?, ?)",
    "INSERT INTO vyrt_ruleset_vers (id, ruleset_id, oper_id, file_id, version, content) VALUES (5, ?, 0, 1, ?, ?)",
    "INSERT INTO vyrt_ruleset_info (ruleset_id, ruleset_ver_id, id, info_type, value_text) VALUES (1, 5, 1, ?, ?)",
};

int CountParams(const char* sql) {
  int n = 0;
  for (const char* p = sql; *p; ++p) n += *p == '?';
  return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  DString error;
  if (!StoreConn::Instance()->ConnectStoreSQLite((vyrfuzz::Folder() + "/rows.vpj").c_str(), error, false)) return 0;
  gStore = static_cast<StoreSQL*>(StoreConn::Instance()->GetStore());
  Wksp::Instance()->SetWkspID(gStore->InsertWksp("W", "{w}", 0));
  gStore->Commit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gStore) return 0;
  std::vector<std::string> parts = vyrfuzz::Parts(data, size, 64);
  size_t next = 0;
  for (const char* sql : kRows) {
    DSqlStmtHldr hldr(gStore->GetStmt());
    if (!hldr.Prepare(sql, false)) continue;
    for (int p = 0; p < CountParams(sql); ++p) hldr.BindStr(next < parts.size() ? parts[next++].c_str() : "");
    hldr.Execute();
  }

  Project scene(static_cast<const DataTmpl*>(nullptr));
  scene.SetImpSpecID(7);
  DVector<Scene*> scenes;
  scenes.Add(&scene);
  gStore->LoadImgLayers(&scenes);
  gStore->LoadThmLayers(&scenes);
  gStore->LoadMetaDatas(&scenes);
  for (int i = 0; i < scene.GetNumChld(); ++i)
    if (auto* meta = dynamic_cast<MetaData*>(scene.GetChld(i))) meta->GetMetaDataCnvrt();

  ExportSpec spec;
  spec.SetObjID(3);
  DVector<ExportSpec*> specs;
  specs.Add(&spec);
  gStore->LoadExportItems(specs);

  RulesetStore rlst;
  rlst.SetVerID(5);
  rlst.LoadFromStore(true);

  gStore->Rollback();
  gStore->GetErrorMsg(nullptr, true);
  return 0;
}
