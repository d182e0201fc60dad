// StoreSQL scenes and projects: writing new scenes and project versions, and
// reading one project with a version, its scenes and its information.
#include "store/datastore/StoreSQL.h"

#include "store/datastore/DSqlStmtHldr.h"
#include "store/datastore/InfoTree.h"
#include "store/datastore/Query.h"
#include "store/export/ExportItem.h"
#include "store/model/Operation.h"
#include "store/model/Project.h"

#include "found/sql/ISqlStmt.h"

#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {

const int kNameWidth = 1000;
const int kPathWidth = 4000;
const int kStatusWidth = 12;
const int kStampWidth = 21;
const int kRemarksWidth = 4000;
const int kGridStampWidth = 38;

const char kSceneCols[] =
    "s.id, s.import_spec_id, s.name, s.unit, s.pixel_size, s.multi_scn_flag, g.lower_left_x, g.lower_left_y, "
    "g.resolution, g.size_x, g.size_y, g.slice_pos, g.slice_res, g.slice_no, g.frame_pos, g.frame_res, g.frame_no, "
    "g.geo_source, g.unit_type, g.coord_sys_name, g.projection_str";

// The integer value of a root of the tree; dflt when there is none.
int64_t RootInt(const InfoTree& tree, const char* type, int64_t dflt) {
  const InfoNode* node = tree.Find(type);
  return node && node->HasInt() ? node->GetInt() : dflt;
}

const char* RootText(const InfoTree& tree, const char* type) {
  const InfoNode* node = tree.Find(type);
  const char* text = node ? node->GetText() : nullptr;
  return text ? text : "";
}

} // namespace

// ---------------------------------------------------------------- scenes

bool StoreSQL::InsertScenes(const DVector<Scene*>& scenes) {
  const int n = scenes.GetSize();
  if (n < 1) return true;
  for (int i = 0; i < n; ++i)
    if (!scenes[i] || !scenes[i]->GetProject()) {
      pStmt->SetErrorMsg("Scene %d of %d belongs to no project", i + 1, n);
      return false;
    }
  const size_t count = static_cast<size_t>(n);

  // Geo information, one row per scene.
  std::vector<const GeoInfo*> geos(count);
  std::vector<int> fits(count);
  std::vector<int64_t> geoIds(count, 0);
  for (size_t i = 0; i < count; ++i) {
    geos[i] = &scenes[static_cast<int>(i)]->ChngGeoInfo();
    fits[i] = scenes[static_cast<int>(i)]->IsForceFit() ? 1 : 0;
  }
  if (!InsertGeoInfos(geos.data(), fits.data(), geoIds.data(), n)) return false;

  // New import specifications for the scenes that have none, in scene order.
  std::vector<Scene*> unspecified;
  for (Scene* scene : scenes)
    if (scene->GetImpSpecID() == 0) unspecified.push_back(scene);
  if (!unspecified.empty()) {
    std::vector<int64_t> specIds(unspecified.size(), 0);
    const int specCount = static_cast<int>(unspecified.size());
    DSqlStmtHldr hldr(pStmt);
    hldr.PrepareSeq("vyrs_import_specs", "INSERT INTO vyrt_import_specs (id) VALUES (?)", specIds.data(), specCount,
                    false);
    hldr->SetParamSize(specCount);
    hldr.BindSeq();
    if (!hldr.Execute()) return false;
    for (size_t i = 0; i < unspecified.size(); ++i) unspecified[i]->SetImpSpecID(specIds[i]);
  }

  // Scene rows.
  QueryClmnStr names(kNameWidth);
  names.SetRowCount(n);
  std::vector<double> scale(count), pxlSize(count);
  std::vector<int> unit(count), flag(count), modes(count);
  std::vector<int64_t> specIds(count), parentIds(count), ids(count, 0);
  for (size_t i = 0; i < count; ++i) {
    Scene* scene = scenes[static_cast<int>(i)];
    Project* prjct = scene->GetProject();
    names.SetRow(static_cast<int>(i), scene->GetName());
    double res = scene->ChngGeoInfo().GetGeoRes();
    scale[i] = res != 0.0 ? scene->GetMaxGeoRes() / res : 1.0;
    unit[i] = static_cast<int>(scene->GetUnit());
    pxlSize[i] = scene->GetUnitPxlSizeDrct();
    bool own = scene == prjct;
    flag[i] = prjct->GetNumScenes() == 1 ? 0 : (own ? 1 : 2);
    specIds[i] = scene->GetImpSpecID();
    parentIds[i] = own ? 0 : prjct->GetScnID();
    modes[i] = static_cast<int>(scene->GetScaleMode());
  }
  {
    DSqlStmtHldr hldr(pStmt);
    hldr.PrepareSeq("vyrs_scenes",
                    "INSERT INTO vyrt_scenes (id, name, scale, unit, pixel_size, multi_scn_flag, import_spec_id, "
                    "geo_info_id, parent_id) VALUES (?,?,?,?,?,?,?,?,NULLIF(?,0))",
                    ids.data(), n, true);
    hldr->SetParamSize(n);
    hldr.BindSeq();
    hldr.BindStr(names.GetData(), kNameWidth);
    hldr.BindDbl(scale.data());
    hldr.BindI32(unit.data());
    hldr.BindDbl(pxlSize.data());
    hldr.BindI32(flag.data());
    hldr.BindI64(specIds.data());
    hldr.BindI64(geoIds.data());
    hldr.BindI64(parentIds.data());
    if (!hldr.Execute()) return false;
  }
  for (size_t i = 0; i < count; ++i) scenes[static_cast<int>(i)]->SetScnID(ids[i]);

  InsertSceneInfoInts("scale_mode", ids.data(), modes.data(), n);
  return true;
}

int StoreSQL::ReadSceneCols(DSqlStmtHldr& hldr, Scene* scene) {
  scene->SetScnID(hldr.NextI64());
  scene->SetImpSpecID(hldr.NextI64());
  DString name;
  hldr.NextStr(&name);
  scene->SetName(name);
  scene->SetUnit(static_cast<DUnitInfo::EUnitType>(hldr.NextI32()));
  scene->SetUnitPxlSize(hldr.NextDbl());
  int flag = hldr.NextI32();
  ReadGeoCols(hldr, scene->ChngGeoInfo());
  return flag;
}

bool StoreSQL::LoadScene(DSqlStmtHldr& hldr, Scene* scene) {
  if (!scene) return false;
  int flag = ReadSceneCols(hldr, scene);
  if (flag == 2) return true;
  // A project's own scene is the only row of its result.
  if (hldr.FetchRow()) {
    pStmt->SetErrorMsg("More than one scene row for the scene %lld", static_cast<long long>(scene->GetScnID()));
    return false;
  }
  int64_t sceneId = scene->GetScnID();
  hldr.Prepare("SELECT id, parent_id, info_type, value_text FROM vyrt_scene_info WHERE scene_id = ? ORDER BY id",
               false);
  hldr.BindId(&sceneId);
  InfoTree info;
  if (!ReadInfoRows(hldr, &info)) return false;
  scene->SetScaleMode(static_cast<EScaleMode>(RootInt(info, "scale_mode", 0)));
  if (flag == 1) return LoadFurtherScenes(hldr, scene);
  return true;
}

// The further scenes of a multi-scene project, in the order they were written,
// with their scale modes.
bool StoreSQL::LoadFurtherScenes(DSqlStmtHldr& hldr, Scene* scene) {
  int64_t sceneId = scene->GetScnID();
  hldr.Prepare(DString("SELECT ") + kSceneCols +
                   " FROM vyrt_scenes s, vyrt_geoinfos g WHERE g.id = s.geo_info_id AND s.parent_id = ? ORDER BY s.id",
               false);
  hldr.BindId(&sceneId);
  if (!hldr.Execute()) return false;
  Project* prjct = scene->GetProject();
  if (!prjct) return true;
  std::unordered_map<int64_t, Scene*> added;
  while (hldr.FetchRow()) {
    Scene* further = prjct->AddNewScene();
    ReadSceneCols(hldr, further);
    added[further->GetScnID()] = further;
  }
  if (added.empty()) return true;
  hldr.Prepare("SELECT i.scene_id, i.value_text FROM vyrt_scene_info i, vyrt_scenes s WHERE i.scene_id = s.id AND "
               "s.parent_id = ? AND i.parent_id IS NULL AND i.info_type = 'scale_mode' ORDER BY i.id",
               false);
  hldr.BindId(&sceneId);
  if (!hldr.Execute()) return false;
  while (hldr.FetchRow()) {
    int64_t id = hldr.NextI64();
    InfoNode* value = InfoNode::FromRow("scale_mode", hldr.NextStr());
    auto further = added.find(id);
    if (further != added.end())
      further->second->SetScaleMode(static_cast<EScaleMode>(value->HasInt() ? value->GetInt() : 0));
    delete value;
  }
  return true;
}

// ---------------------------------------------------------------- projects

bool StoreSQL::InsertCurrPrjctVers(const DVector<Project*>& prjcts) {
  const int n = prjcts.GetSize();
  if (n < 1) return true;
  for (int i = 0; i < n; ++i)
    if (!prjcts[i]) {
      pStmt->SetErrorMsg("Project %d of %d is missing", i + 1, n);
      return false;
    }
  const size_t count = static_cast<size_t>(n);

  // Project files of export specifications that have no file row yet.
  std::vector<ExportSpec*> fileSpecs;
  QueryClmnStr filePaths(kPathWidth);
  for (Project* prjct : prjcts) {
    ExportSpec& spec = prjct->GetExportSpec();
    if (spec.GetPrjctFileID() != 0) continue;
    if (ExportItem* item = spec.GetPrjctFileItem()) {
      filePaths.SetRow(static_cast<int>(fileSpecs.size()), item->GetPathDirect());
      fileSpecs.push_back(&spec);
    }
  }
  if (!fileSpecs.empty()) {
    std::vector<int64_t> fileIds(fileSpecs.size(), 0);
    if (!InsertExtrnFiles(filePaths.GetData(), kPathWidth, fileIds.data(), static_cast<int>(fileSpecs.size())))
      return false;
    for (size_t i = 0; i < fileSpecs.size(); ++i) fileSpecs[i]->SetPrjctFileID(fileIds[i]);
  }

  std::vector<int64_t> prjctIds(count), operIds(count, Operation::GetCurrWkspOperID()), sceneIds(count),
      rlstVerIds(count), runIds(count), fileIds(count), specIds(count), verIds(count, 0);
  std::vector<int> versions(count);
  QueryClmnStr status(kStatusWidth), stamps(kStampWidth);
  status.SetRowCount(n);
  stamps.SetRowCount(n);
  for (size_t i = 0; i < count; ++i) {
    Project* prjct = prjcts[static_cast<int>(i)];
    const ExportSpec& spec = prjct->GetExportSpec();
    prjctIds[i] = prjct->GetObjID();
    sceneIds[i] = prjct->GetScnID();
    rlstVerIds[i] = prjct->GetRlstVerID();
    runIds[i] = prjct->GetRunID();
    fileIds[i] = spec.GetPrjctFileID();
    specIds[i] = spec.GetObjID();
    versions[i] = prjct->GetVersion();
    const char* id = prjct->GetStatusObj().GetID();
    status.SetRow(static_cast<int>(i), id ? id : "");
    stamps.SetRow(static_cast<int>(i), DString::Printf("%lld", static_cast<long long>(prjct->GetJStimeStmp())));
  }

  {
    DSqlStmtHldr hldr(pStmt);
    hldr.PrepareSeq("vyrs_project_vers",
                    "INSERT INTO vyrt_project_vers (id, project_id, oper_id, scene_id, ruleset_ver_id, run_id, file_id,  "
                    "export_spec_id, version, status) VALUES (?,?,?,?,NULLIF(?,0),NULLIF(?,0),NULLIF(?,0),NULLIF(?,0),?,?)",
                    verIds.data(), n, true);
    hldr->SetParamSize(n);
    hldr.BindSeq();
    hldr.BindI64(prjctIds.data());
    hldr.BindI64(operIds.data());
    hldr.BindI64(sceneIds.data());
    hldr.BindI64(rlstVerIds.data());
    hldr.BindI64(runIds.data());
    hldr.BindI64(fileIds.data());
    hldr.BindI64(specIds.data());
    hldr.BindI32(versions.data());
    hldr.BindStr(status.GetData(), kStatusWidth);
    if (!hldr.Execute()) return false;
    for (size_t i = 0; i < count; ++i) prjcts[static_cast<int>(i)]->SetVerID(verIds[i]);

    hldr.Prepare("UPDATE vyrt_projects SET curr_ver_id = ?, js_timestamp = ? WHERE id = ?", false);
    hldr->SetParamSize(n);
    hldr.BindI64(verIds.data());
    hldr.BindStr(stamps.GetData(), kStampWidth);
    hldr.BindI64(prjctIds.data());
    if (!hldr.Execute()) return false;
  }

  // Information rows of the new versions, each where its own value is set.
  std::vector<int64_t> remarkPrjcts, remarkVers, stampPrjcts, stampVers, timePrjcts, timeVers;
  std::vector<int> times;
  QueryClmnStr remarks(kRemarksWidth), gridStamps(kGridStampWidth);
  for (size_t i = 0; i < count; ++i) {
    Project* prjct = prjcts[static_cast<int>(i)];
    if (!prjct->GetRmrks().IsEmpty()) {
      remarks.SetRow(static_cast<int>(remarkPrjcts.size()), prjct->GetRmrks());
      remarkPrjcts.push_back(prjctIds[i]);
      remarkVers.push_back(verIds[i]);
    }
    if (!prjct->GetGridStamp().IsEmpty()) {
      gridStamps.SetRow(static_cast<int>(stampPrjcts.size()), prjct->GetGridStamp());
      stampPrjcts.push_back(prjctIds[i]);
      stampVers.push_back(verIds[i]);
    }
    if (prjct->GetElapsedTime(false) != -1) {
      times.push_back(prjct->GetElapsedTime(false));
      timePrjcts.push_back(prjctIds[i]);
      timeVers.push_back(verIds[i]);
    }
  }
  bool ok = InsertPrjctInfoTexts("remarks", remarkPrjcts.data(), remarkVers.data(), &remarks,
                                 static_cast<int>(remarkPrjcts.size()));
  ok = ok && InsertPrjctInfoTexts("grid_stamp", stampPrjcts.data(), stampVers.data(), &gridStamps,
                                  static_cast<int>(stampPrjcts.size()));
  ok = ok && InsertPrjctInfoInts("elapsed_time", timePrjcts.data(), timeVers.data(), times.data(),
                                 static_cast<int>(timePrjcts.size()));
  return ok;
}

bool StoreSQL::LoadPrjct(int64_t prjctId, const char* guid, int64_t verId, bool inclDeleted, Project* prjct,
                         ObjCache* cache) {
  if (!prjct) return false;
  DString sql = DString("SELECT p.id, p.guid_str, p.workspace_id, p.folder_id, p.parent_id, p.sub_type, "
                        "p.full_name_path, p.auto_project, p.js_timestamp, v.id, v.run_id, v.ruleset_ver_id, "
                        "v.file_id, v.export_spec_id, v.version, v.status, (SELECT filepath FROM vyrt_extrn_files "
                        "WHERE id = v.file_id), ") +
                kSceneCols +
                " FROM vyrt_projects p, vyrt_project_vers v, vyrt_scenes s, vyrt_geoinfos g WHERE s.id = v.scene_id "
                "AND g.id = s.geo_info_id AND ";
  DSqlStmtHldr hldr(pStmt);
  if (verId != 0) {
    hldr.Prepare(sql + "p.id = v.project_id AND v.id = ?", false);
    hldr.BindId(&verId);
  } else if (prjctId != 0) {
    hldr.Prepare(sql + "v.id = p.curr_ver_id AND p.id = ?", false);
    hldr.BindId(&prjctId);
  } else if (guid && *guid) {
    hldr.Prepare(sql + "v.id = p.curr_ver_id AND p.guid_str = ?", false);
    hldr.BindStr(guid);
  } else {
    return false;
  }
  if (!hldr.Execute() || !hldr.FetchRow()) return false;

  prjct->SetObjID(hldr.NextI64());
  DString text;
  hldr.NextStr(&text);
  prjct->SetGuID(text);
  prjct->SetWkspID(hldr.NextI64());
  int64_t fldrId = hldr.NextI64();
  int64_t parentId = hldr.NextI64();
  const char* subType = hldr.NextStr();
  char subTypeChar = subType ? subType[0] : '\0';
  DString fullNamePath;
  hldr.NextStr(&fullNamePath);
  prjct->SetAutoPrjct(hldr.NextI32() > 0);
  const char* stamp = hldr.NextStr();
  int64_t timeStamp = stamp ? std::strtoll(stamp, nullptr, 10) : 0;
  prjct->SetVerID(hldr.NextI64());
  prjct->SetRunID(hldr.NextI64());
  prjct->SetRlstVerID(hldr.NextI64());
  ExportSpec& spec = prjct->GetExportSpec();
  spec.SetPrjctFileID(hldr.NextI64());
  spec.SetObjID(hldr.NextI64());
  prjct->SetVersion(hldr.NextI32());
  text = "";
  hldr.NextStr(&text);
  prjct->SetStatusID(text, timeStamp);
  text = "";
  hldr.NextStr(&text);
  prjct->SetFilePathDirect(text);
  spec.SetExpSetID(spec.GetObjID());

  if (prjct->IsDeleted() && !inclDeleted) return false;
  if (!LoadScene(hldr, prjct)) return false;

  int64_t id = prjct->GetObjID();
  int64_t version = prjct->GetVerID();
  hldr.Prepare("SELECT id, parent_id, info_type, value_text FROM vyrt_project_info WHERE project_id = ? AND "
               "project_ver_id = ? ORDER BY id",
               false);
  hldr.BindId(&id);
  hldr.BindId(&version);
  InfoTree info;
  if (!ReadInfoRows(hldr, &info)) return false;
  prjct->SetRmrks(RootText(info, "remarks"));
  prjct->SetElapsedTime(static_cast<int>(RootInt(info, "elapsed_time", -1)));
  prjct->SetGridStamp(RootText(info, "grid_stamp"));

  prjct->SetPrntIDs(cache, fldrId, parentId, subTypeChar, fullNamePath);
  return true;
}
