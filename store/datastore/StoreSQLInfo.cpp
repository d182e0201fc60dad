// StoreSQL info rows: writing and reading info trees, info values of many
// projects, versions and scenes, and the bulk inserts of shared rows.
#include "store/datastore/StoreSQL.h"

#include "store/datastore/DSqlStmtHldr.h"
#include "store/datastore/InfoTree.h"
#include "store/model/GeoInfo.h"

#include "found/sql/ISqlStmt.h"

#include <cinttypes>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

int64_t* Ids(const int64_t* ids) { return const_cast<int64_t*>(ids); }

void CollectSubtree(InfoNode* node, std::unordered_set<InfoNode*>& nodes) {
  nodes.insert(node);
  for (int i = 0; i < node->GetChldCount(); ++i) CollectSubtree(node->GetChld(i), nodes);
}

} // namespace

// Info types go into statement texts; only plain names are accepted.
bool StoreSQL::CheckInfoType(const char* type) {
  bool ok = type && *type;
  for (const char* p = type; ok && *p; ++p)
    ok = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '_';
  if (!ok) pStmt->SetErrorMsg("Invalid info type '%s'", type ? type : "");
  return ok;
}

// ---------------------------------------------------------------- writing trees

int64_t StoreSQL::InsertInfoNode(DSqlStmtHldr& hldr, const char* name, const InfoNode* node, int64_t parentId) {
  int keys = hldr.GetParam();
  hldr.BindSeq();
  hldr.BindId(&parentId);
  hldr.BindStr(name);
  DString value;
  if (node && node->GetValueText(&value)) hldr.BindStr(value);
  else hldr.BindNull();
  hldr.SetParam(0);
  if (!hldr.Execute()) return 0;
  hldr.SetParam(keys);
  return hldr->GetLastSeqVal();
}

bool StoreSQL::InsertInfoTree(DSqlStmtHldr& hldr, const InfoNode* node, int64_t parentId) {
  int64_t id = InsertInfoNode(hldr, node->GetName(), node, parentId);
  if (id == 0) return false;
  for (int i = 0; i < node->GetChldCount(); ++i)
    if (!InsertInfoTree(hldr, node->GetChld(i), id)) return false;
  return true;
}

bool StoreSQL::WriteInfoTree(DSqlStmtHldr& hldr, const InfoTree* tree) {
  if (!tree) return true;
  for (const auto& entry : tree->GetRoots()) {
    const InfoNode* root = entry.second;
    int64_t id = InsertInfoNode(hldr, entry.first, root, 0);
    if (id == 0) return false;
    for (int i = 0; i < root->GetChldCount(); ++i)
      if (!InsertInfoTree(hldr, root->GetChld(i), id)) return false;
  }
  return true;
}

bool StoreSQL::SaveInfoTree(const char* deleteSql, const int64_t* deleteIds, int deleteCount, const char* insertSql,
                            const char* seq, const int64_t* keys, int keyCount, const InfoTree* tree) {
  DSqlStmtHldr hldr(pStmt);
  if (deleteSql) {
    hldr.Prepare(deleteSql, false);
    for (int i = 0; i < deleteCount; ++i) hldr.BindId(Ids(deleteIds + i));
    if (!hldr.Execute()) return false;
  }
  int count = CountInfoNodes(tree);
  if (count == 0) return true;
  std::vector<int64_t> ids(static_cast<size_t>(count), 0);
  hldr.PrepareSeq(seq, insertSql, ids.data(), count, false);
  for (int i = 0; i < keyCount; ++i) hldr.BindId(Ids(keys + i));
  return WriteInfoTree(hldr, tree);
}

bool StoreSQL::SaveWkspInfoTree(int64_t wkspId, const InfoTree* tree, bool longText) {
  if (!tree || tree->GetRootCount() == 0) return true;
  {
    // The rows of the tree's root types go, down to the grandchildren of a root.
    DSqlStmtHldr hldr(pStmt);
    DString base = DString::Printf("FROM vyrt_workspace_info WHERE workspace_id = %" PRId64, wkspId);
    for (int depth = 2; depth >= 0; --depth) {
      DString cond = base + " AND parent_id IS NULL AND info_type = ?";
      for (int d = 0; d < depth; ++d) cond = base + " AND parent_id IN (SELECT id FROM (SELECT id " + cond + ") t)";
      hldr.Prepare("DELETE " + cond, false);
      for (const auto& entry : tree->GetRoots()) {
        hldr.SetParam(0);
        hldr.BindStr(entry.first);
        hldr.Execute();
      }
    }
  }
  DString insert = DString("INSERT INTO vyrt_workspace_info (workspace_id, id, parent_id, info_type, value_") +
                   (longText ? "clob" : "text") + ") VALUES (?,?,?,?,?)";
  return SaveInfoTree(nullptr, nullptr, 0, insert, "vyrs_workspace_info", &wkspId, 1, tree);
}

bool StoreSQL::SavePrjctInfoTree(int64_t prjctId, const InfoTree* tree) {
  return SaveInfoTree("DELETE FROM vyrt_project_info WHERE project_id = ? AND project_ver_id IS NULL", &prjctId, 1,
                      "INSERT INTO vyrt_project_info (project_id, id, parent_id, info_type, value_text) VALUES "
                      "(?,?,?,?,?)",
                      "vyrs_project_info", &prjctId, 1, tree);
}

bool StoreSQL::SaveRunInfoTree(int64_t runId, const InfoTree* tree) {
  return SaveInfoTree("DELETE FROM vyrt_run_info WHERE run_id = ?", &runId, 1,
                      "INSERT INTO vyrt_run_info (run_id, id, parent_id, info_type, value_text) VALUES (?,?,?,?,?)",
                      "vyrs_run_info", &runId, 1, tree);
}

bool StoreSQL::SaveRulesetInfoTree(int64_t rlstId, const InfoTree* tree) {
  return SaveRulesetVerInfoTree(rlstId, 0, tree);
}

bool StoreSQL::SaveRulesetVerInfoTree(int64_t rlstId, int64_t verId, const InfoTree* tree) {
  const char* insert = "INSERT INTO vyrt_ruleset_info (ruleset_id, ruleset_ver_id, id, parent_id, info_type, "
                       "value_text) VALUES (?,?,?,?,?,?)";
  const int64_t keys[2] = {rlstId, verId};
  const int64_t versionKeys[2] = {verId, rlstId};
  if (verId != 0)
    return SaveInfoTree("DELETE FROM vyrt_ruleset_info WHERE ruleset_ver_id = ? AND ruleset_id = ?", versionKeys, 2,
                        insert, "vyrs_ruleset_info", keys, 2, tree);
  return SaveInfoTree("DELETE FROM vyrt_ruleset_info WHERE ruleset_ver_id IS NULL AND ruleset_id = ?", &rlstId, 1,
                      insert, "vyrs_ruleset_info", keys, 2, tree);
}

// ---------------------------------------------------------------- reading trees

bool StoreSQL::ReadInfoRows(DSqlStmtHldr& hldr, InfoTree* tree) {
  if (!hldr.Execute()) return false;
  if (!tree) return true;
  std::unordered_map<int64_t, InfoNode*> byId;
  while (hldr.FetchRow()) {
    int64_t id = hldr.NextI64(0);
    int64_t parentId = hldr.NextI64(0);
    const char* type = hldr.NextStr();
    const char* value = hldr.NextStr();
    InfoNode* node = InfoNode::FromRow(type ? type : "", value);
    auto parent = parentId != 0 ? byId.find(parentId) : byId.end();
    if (parent != byId.end()) {
      parent->second->AddChld(node);
    } else {
      // A root of the same type goes; no row may then hang below its nodes.
      if (InfoNode* old = tree->Find(node->GetName())) {
        std::unordered_set<InfoNode*> gone;
        CollectSubtree(old, gone);
        for (auto it = byId.begin(); it != byId.end();)
          it = gone.count(it->second) ? byId.erase(it) : std::next(it);
      }
      SetInfoTreeNode(tree, node);
    }
    byId[id] = node;
  }
  return true;
}

bool StoreSQL::LoadWkspInfoTree(int64_t wkspId, InfoTree* tree, bool longText) {
  DSqlStmtHldr hldr(pStmt);
  DString sql = DString("SELECT id, parent_id, info_type, value_") + (longText ? "clob" : "text") +
                " FROM vyrt_workspace_info WHERE workspace_id = ? ORDER BY id";
  hldr.Prepare(sql, false);
  hldr.BindId(&wkspId);
  return ReadInfoRows(hldr, tree);
}

bool StoreSQL::LoadRunInfoTree(int64_t runId, InfoTree* tree) {
  DSqlStmtHldr hldr(pStmt);
  hldr.Prepare("SELECT id, parent_id, info_type, value_text FROM vyrt_run_info WHERE run_id = ? ORDER BY id", false);
  hldr.BindId(&runId);
  return ReadInfoRows(hldr, tree);
}

namespace {

// The owner's own rows (version id 0) or the rows of one of its versions.
const char* const kPrjctInfoSql[2] = {
    "SELECT id, parent_id, info_type, value_text FROM vyrt_project_info WHERE project_ver_id IS NULL AND project_id = ?",
    "SELECT id, parent_id, info_type, value_text FROM vyrt_project_info WHERE project_ver_id = ? AND project_id = "
    "(SELECT project_id FROM vyrt_project_vers WHERE id = ?)"};
const char* const kRulesetInfoSql[2] = {
    "SELECT id, parent_id, info_type, value_text FROM vyrt_ruleset_info WHERE ruleset_ver_id IS NULL AND ruleset_id = "
    "? ORDER BY id",
    "SELECT id, parent_id, info_type, value_text FROM vyrt_ruleset_info WHERE ruleset_ver_id = ? AND ruleset_id = "
    "(SELECT ruleset_id FROM vyrt_ruleset_vers WHERE id = ?) ORDER BY id"};

} // namespace

bool StoreSQL::ReadOwnerInfoTree(const char* const* sql, int64_t ownerId, int64_t verId, InfoTree* tree) {
  DSqlStmtHldr hldr(pStmt);
  if (verId != 0) {
    hldr.Prepare(sql[1], false);
    hldr.BindId(&verId);
    hldr.BindId(&verId);
  } else {
    hldr.Prepare(sql[0], false);
    hldr.BindId(&ownerId);
  }
  return ReadInfoRows(hldr, tree);
}

bool StoreSQL::ReadPrjctInfoTree(int64_t prjctId, int64_t verId, InfoTree* tree) {
  return ReadOwnerInfoTree(kPrjctInfoSql, prjctId, verId, tree);
}

bool StoreSQL::ReadRulesetInfoTree(int64_t rlstId, int64_t verId, InfoTree* tree) {
  return ReadOwnerInfoTree(kRulesetInfoSql, rlstId, verId, tree);
}

bool StoreSQL::LoadPrjctInfoTree(int64_t prjctId, InfoTree* tree) { return ReadPrjctInfoTree(prjctId, 0, tree); }
bool StoreSQL::LoadPrjctVerInfoTree(int64_t verId, InfoTree* tree) { return ReadPrjctInfoTree(0, verId, tree); }
bool StoreSQL::LoadRulesetInfoTree(int64_t rlstId, InfoTree* tree) { return ReadRulesetInfoTree(rlstId, 0, tree); }
bool StoreSQL::LoadRulesetVerInfoTree(int64_t verId, InfoTree* tree) { return ReadRulesetInfoTree(0, verId, tree); }

// ---------------------------------------------------------------- info values of many objects

bool StoreSQL::RemovePrjctInfo(DSqlStmtHldr& hldr, const char* type, const int64_t* prjctIds, const int64_t* verIds,
                               int count) {
  if (!CheckInfoType(type)) return false;
  if (count < 1) return true;
  DString sql = DString::Printf(verIds ? "DELETE FROM vyrt_project_info WHERE project_id = ? AND project_ver_id = ? "
                                         "AND info_type = '%s'"
                                       : "DELETE FROM vyrt_project_info WHERE project_id = ? AND project_ver_id IS "
                                         "NULL AND info_type = '%s'",
                                type);
  hldr.Prepare(sql, false);
  hldr->SetParamSize(count);
  hldr.BindI64(Ids(prjctIds));
  if (verIds) hldr.BindI64(Ids(verIds));
  hldr.SetParam(0);
  return hldr.Execute();
}

void StoreSQL::PreparePrjctInfoInsert(DSqlStmtHldr& hldr, const char* type, const int64_t* prjctIds,
                                      const int64_t* verIds, int count) {
  DString sql = DString::Printf(verIds ? "INSERT INTO vyrt_project_info (id, project_id, project_ver_id, info_type, "
                                         "value_text) VALUES ((NULL),?,?,'%s',?)"
                                       : "INSERT INTO vyrt_project_info (id, project_id, info_type, value_text) "
                                         "VALUES ((NULL),?,'%s',?)",
                                type);
  hldr.PrepareSeq("vyrs_project_info", sql, nullptr, 0, false);
  hldr->SetParamSize(count);
  hldr.BindI64(Ids(prjctIds));
  if (verIds) hldr.BindI64(Ids(verIds));
}

bool StoreSQL::SetPrjctInfoText(const char* type, const char* value, const int64_t* prjctIds, const int64_t* verIds,
                                int count, bool update) {
  if (!CheckInfoType(type)) return false;
  if (count < 1 || !prjctIds) return true;
  DSqlStmtHldr hldr(pStmt);
  if (update) {
    DString sql = DString::Printf(verIds ? "UPDATE vyrt_project_info SET value_text = ? WHERE project_id = ? AND "
                                           "project_ver_id = ? AND info_type = '%s'"
                                         : "UPDATE vyrt_project_info SET value_text = ? WHERE project_id = ? AND "
                                           "info_type = '%s'",
                                  type);
    hldr.Prepare(sql, false);
    hldr->SetParamSize(count);
    hldr.BindStr(value);
    hldr.BindI64(Ids(prjctIds));
    if (verIds) hldr.BindI64(Ids(verIds));
    return hldr.Execute();
  }
  RemovePrjctInfo(hldr, type, prjctIds, verIds, count);
  PreparePrjctInfoInsert(hldr, type, prjctIds, verIds, count);
  hldr.BindStr(value);
  hldr.SetParam(0);
  return hldr.Execute();
}

bool StoreSQL::SetPrjctInfoTextNoVer(const char* type, const char* value, const int64_t* prjctIds, int count,
                                     bool update) {
  return SetPrjctInfoText(type, value, prjctIds, nullptr, count, update);
}

bool StoreSQL::DeletePrjctInfos(const char* type, const int64_t* prjctIds, int count) {
  DSqlStmtHldr hldr(pStmt);
  return RemovePrjctInfo(hldr, type, prjctIds, nullptr, count);
}

bool StoreSQL::SetPrjctInfoTexts(const char* type, const int64_t* prjctIds, const QueryClmnStr* texts) {
  return SetPrjctVerInfoTexts(type, prjctIds, nullptr, texts);
}

bool StoreSQL::SetPrjctVerInfoTexts(const char* type, const int64_t* prjctIds, const int64_t* verIds,
                                    const QueryClmnStr* texts) {
  if (!CheckInfoType(type)) return false;
  int count = texts ? texts->GetRowCount() : 0;
  if (count < 1 || !prjctIds) return true;
  DSqlStmtHldr hldr(pStmt);
  RemovePrjctInfo(hldr, type, prjctIds, verIds, count);
  PreparePrjctInfoInsert(hldr, type, prjctIds, verIds, count);
  hldr.BindStr(texts->GetData(), texts->GetWidth());
  hldr.SetParam(0);
  return hldr.Execute();
}

bool StoreSQL::InsertSceneInfoInts(const char* type, const int64_t* sceneIds, const int* values, int count) {
  if (!CheckInfoType(type)) return false;
  if (count < 1 || !sceneIds) return true;
  DSqlStmtHldr hldr(pStmt);
  hldr.PrepareSeq("vyrs_scene_info",
                  DString::Printf("INSERT INTO vyrt_scene_info (id, scene_id, info_type, value_text) VALUES "
                                  "((NULL),?,'%s',?)",
                                  type),
                  nullptr, 0, false);
  hldr->SetParamSize(count);
  hldr.BindI64(Ids(sceneIds));
  if (values) hldr.BindI32(const_cast<int*>(values));
  else hldr.BindNull();
  return hldr.Execute();
}

bool StoreSQL::InsertPrjctInfoInts(const char* type, const int64_t* prjctIds, const int64_t* verIds, const int* values,
                                   int count) {
  if (!CheckInfoType(type)) return false;
  if (count < 1 || !prjctIds) return true;
  DSqlStmtHldr hldr(pStmt);
  PreparePrjctInfoInsert(hldr, type, prjctIds, verIds, count);
  if (values) hldr.BindI32(const_cast<int*>(values));
  else hldr.BindNull();
  return hldr.Execute();
}

bool StoreSQL::InsertPrjctInfoTexts(const char* type, const int64_t* prjctIds, const int64_t* verIds,
                                    const QueryClmnStr* texts, int count) {
  if (!CheckInfoType(type)) return false;
  if (count < 1 || !prjctIds) return true;
  // The block holds a text for every row.
  if (!texts || texts->GetRowCount() < count) {
    pStmt->SetErrorMsg("Info texts of type '%s' hold fewer than %d rows", type, count);
    return false;
  }
  DSqlStmtHldr hldr(pStmt);
  PreparePrjctInfoInsert(hldr, type, prjctIds, verIds, count);
  hldr.BindStr(texts->GetData(), texts->GetWidth());
  return hldr.Execute();
}

// ---------------------------------------------------------------- shared rows

bool StoreSQL::InsertExtrnFiles(const char* paths, int width, int64_t* ids, int count) {
  if (count < 1) return true;
  DSqlStmtHldr hldr(pStmt);
  hldr.PrepareSeq("vyrs_extrn_files", "INSERT INTO vyrt_extrn_files (id, filepath) VALUES (?,?)", ids, count, false);
  hldr->SetParamSize(count);
  hldr.BindSeq();
  hldr.BindStr(paths, width);
  return hldr.Execute();
}

bool StoreSQL::InsertGeoInfos(const GeoInfo* const* geoInfos, const int* fitFlags, int64_t* ids, int count) {
  if (count < 1) return true;
  if (!geoInfos) return false;
  const size_t n = static_cast<size_t>(count);
  std::vector<double> llx(n), lly(n), res(n), slicePos(n), sliceRes(n), framePos(n), frameRes(n);
  std::vector<int> sizeX(n), sizeY(n), slices(n), frames(n), source(n), unit(n);
  const int nameWidth = 1000, prjWidth = 4000;
  std::vector<char> names(n * nameWidth, 0), prjs(n * prjWidth, 0);
  for (size_t i = 0; i < n; ++i) {
    const GeoInfo* geo = geoInfos[i];
    if (!geo) {
      pStmt->SetErrorMsg("Geo information %d of %d is missing", static_cast<int>(i), count);
      return false;
    }
    llx[i] = geo->GetGeoLLX();
    lly[i] = geo->GetGeoLLY();
    res[i] = geo->GetGeoRes();
    sizeX[i] = geo->GetSizeX();
    sizeY[i] = geo->GetSizeY();
    slicePos[i] = geo->GetGeoLSlice();
    sliceRes[i] = geo->GetGeoResSlice();
    slices[i] = geo->GetSliceCount();
    framePos[i] = geo->GetGeoLFrame();
    frameRes[i] = geo->GetGeoResFrame();
    frames[i] = geo->GetFrameCount();
    source[i] = geo->GetGeoSrc();
    unit[i] = static_cast<int>(geo->GetCSType());
    // Texts longer than their slot are cut, never rejected.
    DString name = geo->GetCSName();
    DString prj = geo->GetPrjStr();
    std::strncpy(&names[i * nameWidth], name.GetStr(), nameWidth - 1);
    std::strncpy(&prjs[i * prjWidth], prj.GetStr(), prjWidth - 1);
  }
  DSqlStmtHldr hldr(pStmt);
  hldr.PrepareSeq("vyrs_geoinfos",
                  "INSERT INTO vyrt_geoinfos (id, lower_left_x, lower_left_y, resolution, size_x, size_y, "
                  "slice_pos,slice_res, slice_no, frame_pos, frame_res, frame_no, geo_source,unit_type, "
                  "coord_sys_name, projection_str, fit_flag) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                  ids, count, false);
  hldr->SetParamSize(count);
  hldr.BindSeq();
  hldr.BindDbl(llx.data());
  hldr.BindDbl(lly.data());
  hldr.BindDbl(res.data());
  hldr.BindI32(sizeX.data());
  hldr.BindI32(sizeY.data());
  hldr.BindDbl(slicePos.data());
  hldr.BindDbl(sliceRes.data());
  hldr.BindI32(slices.data());
  hldr.BindDbl(framePos.data());
  hldr.BindDbl(frameRes.data());
  hldr.BindI32(frames.data());
  hldr.BindI32(source.data());
  hldr.BindI32(unit.data());
  hldr.BindStr(names.data(), nameWidth);
  hldr.BindStr(prjs.data(), prjWidth);
  if (fitFlags) hldr.BindI32(const_cast<int*>(fitFlags));
  else hldr.BindNull();
  return hldr.Execute();
}
