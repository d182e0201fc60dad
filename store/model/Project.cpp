// Project: construction, status and kind texts, versions, renaming, the scene
// list, TMA links, store locks, copying and the XML form.
#include "store/model/Project.h"

#include "found/os/DOs.h"
#include "found/xml/XMLNode.h"
#include "store/datastore/Store.h"
#include "store/datastore/StoreConn.h"
#include "store/model/ImgLayer.h"
#include "store/model/TMAGridLayout.h"
#include "store/model/TMASlideInfo.h"
#include "store/workspace/Wksp.h"

#include <cmath>
#include <cstring>

namespace {
// Identifier and display text by status value.
const char* const kStatus[][2] = {
    {nullptr, nullptr},          {"CREATED", "Created"},     {"WAITING", "waiting"},     {"PROCESSING", "processing"},
    {"PROCESSED", "Processed"}, {"FAILED", "FAILED"},       {"TIMEOUT", "TIMEOUT"},     {"CANCELLED", "Cancelled"},
    {nullptr, nullptr},          {"EDITED", "Edited"},       {"ACCEPTED", "Accepted"},   {"REJECTED", "Rejected"},
    {"DELETED", "Deleted"},      {"CRASHED", "CRASHED"},     {"UNAVAILABLE", "Unavailable"}, {"UNAUTH", "Unauthorized"},
    {"SKIPPED", "Skipped"},      {"STARTING", "starting"},   {nullptr, nullptr}};
const int kStatusCount = sizeof(kStatus) / sizeof(kStatus[0]);
const char* const kSubType[][2] = {{"ORIG", "Original"}, {"RSMP", "Resampled"}, {"SUBS", "Subset"}, {"TILE", "Tile"}};
} // namespace

// ---- status and sub type

const char* Project::Status::GetStr() const { return eStatus >= 0 && eStatus < kStatusCount ? kStatus[eStatus][1] : nullptr; }

const char* Project::Status::GetID() const { return eStatus >= 0 && eStatus < kStatusCount ? kStatus[eStatus][0] : nullptr; }

void Project::Status::SetByID(const char* id) {
  if (!id || !*id) {
    eStatus = EKilled;
    return;
  }
  for (int i = 1; i < kStatusCount; ++i)
    if (kStatus[i][0] && strcmp(kStatus[i][0], id) == 0) {
      eStatus = static_cast<EEngineJobStatus>(i);
      return;
    }
  eStatus = EUndefined;
}

const char* Project::SubType::GetStr() const { return eType >= 0 && eType < 4 ? kSubType[eType][1] : nullptr; }

const char* Project::SubType::GetID() const { return eType >= 0 && eType < 4 ? kSubType[eType][0] : nullptr; }

void Project::SubType::SetByID(const char* id) {
  if (!id) return;
  for (int i = 0; i < 4; ++i)
    if (strcmp(kSubType[i][0], id) == 0) {
      eType = static_cast<EType>(i);
      return;
    }
  eType = static_cast<EType>(4);
}

// ---- construction

Project::Project(int64_t objID) : Scene(int64_t{0}), iObjID(objID) { vScenes.Add(this); }

Project::Project(const DataTmpl* tmpl) : Scene(tmpl), status(ECreated) {
  vScenes.Add(this);
  sGuid = CreateGUIDStr();
}

Project::~Project() {
  delete pSubWksp;
  pSubWksp = nullptr;
  for (int i = 1; i < vScenes.GetSize(); ++i) delete vScenes[i];
  vScenes.RmvAll();
  ClearOwned();
}

void Project::ClearOwned() {
  delete pCoreInfo;
  pCoreInfo = nullptr;
  delete pSlideInfo;
  pSlideInfo = nullptr;
  delete pIntrnMeta;
  pIntrnMeta = nullptr;
}

DataInst* Project::GetExtInst() const { return pSubWksp && pSubWksp->HasChld() ? pSubWksp : nullptr; }

// ---- derived queries

int64_t Project::GetPrntID() const {
  Project* parent = GetParentPrjct();
  return parent ? parent->GetObjID() : 0;
}

int64_t Project::GetFldrID() const {
  const Project* top = this;
  while (Project* up = top->GetParentPrjct()) top = up;
  auto* fldr = dynamic_cast<Fldr*>(top->GetParent());
  return fldr ? fldr->GetObjID() : 0;
}

bool Project::UnderTiles() const { return GetParentPrjct() && GetParent() && GetParent()->GetName() == "tiles"; }

bool Project::IsTile() const { return UnderTiles(); }

bool Project::IsSubset() const { return GetParentPrjct() && !UnderTiles() && !IsFullSizeScene(); }

bool Project::IsRsmpld() const { return std::fabs(GetGeoInfoA().GetGeoRes() - GetMaxGeoRes()) >= 1e-6; }

const char* Project::GetTypeStr(bool asID) const {
  SubType type(SubType::eOrig);
  if (UnderTiles()) type = SubType::eTile;
  else if (GetParentPrjct() && !IsFullSizeScene()) type = SubType::eSubs;
  else if (IsRsmpld()) type = SubType::eRsmp;
  return asID ? type.GetID() : type.GetStr();
}

const char* Project::GetStatusStr() const {
  EEngineJobStatus s = status.Get();
  Wksp* wksp = Wksp::Instance();
  if ((s == EWaiting || s == EWorking || s == EStarting) && !wksp->IsSlaveMode() &&
      (!wksp->IsJSConnected() || wksp->GetStatusTime() < 2))
    return "updating";
  if (!IsActive()) return "Inactive";
  return status.GetStr();
}

int Project::GetElapsedTime(bool live) const {
  if (live && iElapsed < 0 && status.Get() == EWorking && Wksp::Instance()->GetStatusTime() > 2)
    return static_cast<int>((GetEpochFileTime() - iStatusTime) / 10000000);
  return iElapsed;
}

const char* Project::GetCacheStatusStr() const {
  static const char* const texts[] = {"", "None", "Waiting", "Processing", "Completed", "Ready", "Direct"};
  return eCacheStatus >= 1 && eCacheStatus <= 6 ? texts[eCacheStatus] : "";
}

const TMAGridLayout* Project::GetTMAGridLayout() const {
  Wksp* wksp = Wksp::Instance();
  if (iLayoutID > 0)
    if (const TMAGridLayout* layout = wksp->GetTMAGridLayoutByID(iLayoutID)) return layout;
  return wksp->GetDfltTMAGridLayout();
}

// ---- changes

void Project::NewVersion() {
  if (IsReadOnly()) return;
  ++iVersion;
  iVerID = 0;
}

void Project::Rename(const char* name) {
  DString before = GetFullNamePath();
  SetName(name);
  DString after = GetFullNamePath();
  if (iObjID == 0 || before == after) return;
  if (Store* store = Wksp::Instance()->GetStore()) store->RenamePrjctPaths(before, after);
}

void Project::SetTMACoreInfo(const TMACoreInfo* info) {
  delete pCoreInfo;
  pCoreInfo = info ? new TMACoreInfo(*info) : nullptr;
}

void Project::SetTMASlideInfo(const TMASlideInfo* info) {
  delete pSlideInfo;
  pSlideInfo = info ? new TMASlideInfo(*info) : nullptr;
}

void Project::SetTMAGridLayout(const TMAGridLayout* layout) {
  if (layout) iLayoutID = layout->GetID();
}

int Project::AddScene(Scene* scene) {
  if (!scene) return 0;
  scene->SetParent(this);
  return vScenes.Add(scene);
}

Scene* Project::AddNewScene() {
  auto* scene = new Scene(static_cast<const DataTmpl*>(nullptr));
  AddScene(scene);
  return scene;
}

bool Project::RmvScene(Scene* scene) {
  if (!scene || scene == this) return false;
  int i = vScenes.Find(scene);
  if (i < 0) return false;
  vScenes.RmvAt(i);
  scene->SetParent(nullptr);
  return true;
}

void Project::SetScnModified(bool keepImport) {
  for (Scene* scene : vScenes) {
    scene->SetScnID(0);
    if (!keepImport) scene->SetImpSpecID(0);
  }
}

bool Project::LockPrjct(const char* type) const {
  Store* store = StoreConn::Instance()->GetStore();
  if (Wksp::Instance()->IsReadOnly() || !store || iObjID == 0) return false;
  return store->LockPrjct(iObjID, type);
}

bool Project::UnlockPrjct(const char* type) const {
  Store* store = StoreConn::Instance()->GetStore();
  if (Wksp::Instance()->IsReadOnly() || !store || iObjID == 0) return false;
  return store->UnlockPrjct(iObjID, type);
}

// ---- copying

void Project::CopyAllButChldrn(const DataInst* src) {
  Scene::CopyAllButChldrn(src);
  auto* other = dynamic_cast<const Project*>(src);
  if (!other || other == this) return;
  for (int i = 1; i < vScenes.GetSize(); ++i) delete vScenes[i];
  ClearOwned();
  iObjID = other->iObjID;
  iVerID = other->iVerID;
  iRunID = other->iRunID;
  iWkspID = other->iWkspID;
  bAuto = other->bAuto;
  sGuid = other->sGuid;
  iRlstVerID = other->iRlstVerID;
  status = other->status;
  iVersion = other->iVersion;
  sFilePath = other->sFilePath;
  exportSpec = other->exportSpec;
  sRmrks = other->sRmrks;
  eJobType = other->eJobType;
  iStatusTime = other->iStatusTime;
  iElapsed = other->iElapsed;
  iTileSampleID = other->iTileSampleID;
  iLayoutID = other->iLayoutID;
  eCacheStatus = other->eCacheStatus;
  if (other->pCoreInfo) pCoreInfo = new TMACoreInfo(*other->pCoreInfo);
  if (other->pSlideInfo) pSlideInfo = new TMASlideInfo(*other->pSlideInfo);
  if (other->pIntrnMeta) pIntrnMeta = new XMLNode(*other->pIntrnMeta);
  vScenes.Clear();
  vScenes.Add(this);
  for (int i = 1; i < other->vScenes.GetSize(); ++i) {
    auto* scene = new Scene(static_cast<const DataTmpl*>(nullptr));
    scene->Copy(other->vScenes[i]);
    scene->SetParent(this);
    vScenes.Add(scene);
  }
}

void Project::CopySceneInfo(const Scene* scene, bool infoOnly) {
  Scene::CopySceneInfo(scene, infoOnly);
  if (scene == this) return;
  delete pIntrnMeta;
  pIntrnMeta = nullptr;
  auto* other = dynamic_cast<const Project*>(scene);
  if (other && other->pIntrnMeta) pIntrnMeta = new XMLNode(*other->pIntrnMeta);
}

// ---- XML

XMLNode* Project::ToXMLNode() const {
  XMLNode* node = Scene::ToXMLNode();
  if (!node) return nullptr;
  node->AddAttr("scene-id", sGuid.GetStr());
  node->AddAttr("status", static_cast<int>(status.Get()));
  node->AddAttr("ver", iVersion);
  node->AddAttr("auto-prjct", bAuto ? "1" : "0");
  node->AddAttr("remarks", sRmrks.GetStr());
  node->AddAttr("grid-stamp", sGridStamp.GetStr());
  node->AddAttr("job-type", static_cast<int>(eJobType));
  node->AddAttr("status-time", static_cast<long long>(iStatusTime));
  node->AddAttr("elaps-time", iElapsed);
  if (vScenes.GetSize() > 1) {
    XMLNode* multi = node->AddChld("multi-scene");
    for (int i = 1; i < vScenes.GetSize(); ++i)
      if (XMLNode* child = vScenes[i]->ToXMLNode()) multi->AddChld(child);
  }
  node->AddChld(exportSpec.ToXMLNode());
  if (pIntrnMeta) node->AddChld(new XMLNode(*pIntrnMeta));
  return node;
}

void Project::FromXMLNode(XMLNode* node) {
  if (!node) return;
  Scene::FromXMLNode(node);
  sGuid = node->GetAttrStr("scene-id", "-1");
  status = Status(static_cast<EEngineJobStatus>(node->GetAttrInt("status", 0)));
  bAuto = node->HasAttr("auto-prjct") && node->GetAttrBool("auto-prjct");
  Wksp* wksp = Wksp::Instance();
  if (!wksp->GetStore()) iVersion = node->GetAttrInt("ver", 1);
  sRmrks = node->GetAttrStr("remarks");
  sGridStamp = node->GetAttrStr("grid-stamp");
  eJobType = static_cast<EJobType>(node->GetAttrInt("job-type", 0));
  iStatusTime = node->GetAttrI64("status-time", 0);
  iElapsed = node->GetAttrInt("elaps-time", -1);
  if (XMLNode* multi = node->GetChldNode("multi-scene", false)) {
    XMLNode::ChldItr it(multi);
    for (it.Frst(); it.Cont(); it.Next()) {
      Scene* scene = AddNewScene();
      scene->FromXMLNode(it.Crnt());
    }
  }
  // Without "export-spec" the workspace's export template applies; that
  // template comes with the workspace core, until then the specification stays.
  exportSpec.FromXMLNode(node);
  Project* parent = GetParentPrjct();
  if (parent && parent->GetRlstVerID() != 0) {
    iRlstVerID = parent->GetRlstVerID();
    iRunID = parent->GetRunID();
    ExportSpec::ItemItr it(&exportSpec);
    for (it.Frst(); it.Cont(); it.Next())
      if (it->GetRlstVerID() == 0) it->SetRlstVerID(parent->GetRlstVerID());
  }
  if (XMLNode* meta = node->GetChldNode("internal-metadata", false))
    if (!wksp->IsPresent()) {
      delete pIntrnMeta;
      pIntrnMeta = new XMLNode(*meta);
    }
}
