// Fldr: well values, the workspace XML attributes and the store's parameter document.
#include "store/model/Fldr.h"

#include "found/xml/XMLNode.h"
#include "store/datastore/Query.h"
#include "store/datastore/QueryEngine.h"
#include "store/datastore/Store.h"
#include "store/model/DataSchm.h"
#include "store/model/ObjCache.h"
#include "store/workspace/Wksp.h"

Fldr::Fldr(const char* name, const DataTmpl* tmpl)
    : DataInst(tmpl ? tmpl : DataSchm::Instance()->FindFrstDataTmpl(VyrStore::eFldr, nullptr)),
      sName(name ? name : "") {}

Fldr::~Fldr() {
  delete pParams;
  pParams = nullptr;
}

int64_t Fldr::GetPrntID() const {
  auto* parent = dynamic_cast<Fldr*>(GetParent());
  return parent ? parent->GetObjID() : 0;
}

FldrParams& Fldr::Params() {
  if (!pParams) pParams = new FldrParams;
  return *pParams;
}

void Fldr::ReportChange() {
  if (iObjID != 0)
    if (ObjCache* cache = Wksp::Instance()->GetCache()) cache->MarkModified(this);
}

void Fldr::SetControlFlag(EControlFlag flag) {
  if (flag == GetControlFlag()) return;
  FldrParams& params = Params();
  params.iControlFlag = flag;
  if (flag == CF_INACTIVE) params.iCmpndID = params.iDilSecID = params.iDilValIdx = -1;
  ReportChange();
}

void Fldr::SetWellX(int x) {
  Params().iWellX = x < 0 ? -1 : x;
  ReportChange();
}

void Fldr::SetWellY(int y) {
  Params().iWellY = y < 0 ? -1 : y;
  ReportChange();
}

void Fldr::SetDoseInfo(int cmpndID, int dilutionSecID, int dilutionValIdx) {
  FldrParams& params = Params();
  params.iCmpndID = cmpndID;
  params.iDilSecID = dilutionSecID;
  params.iDilValIdx = dilutionValIdx;
  ReportChange();
}

void Fldr::ResetDoseInfo() {
  if (!pParams) return;
  pParams->iCmpndID = pParams->iDilSecID = pParams->iDilValIdx = -1;
  ReportChange();
}

int Fldr::GetNumScene() const {
  int n = 0;
  for (int i = 0; i < GetNumChld(); ++i)
    if (GetChld(i)->GetDataTmpl() && GetChld(i)->GetDataType() == VyrStore::eScene) ++n;
  return n;
}

void Fldr::Rename(const char* name, DataInst* newParent) {
  DString before = GetFullNamePath();
  if (name) SetName(name);
  if (newParent) SetParent(newParent);
  DString after = GetFullNamePath();
  if (iObjID == 0 || before == after) return;
  if (Store* store = Wksp::Instance()->GetStore()) {
    store->RenamePrjctPaths(before, after);
    store->UpdateFldr(this);
  }
}

void Fldr::CopyAllButChldrn(const DataInst* other) {
  DataInst::CopyAllButChldrn(other);
  if (other == this) return;
  delete pParams;
  pParams = nullptr;
  auto* src = dynamic_cast<const Fldr*>(other);
  if (src && src->pParams) pParams = new FldrParams(*src->pParams);
}

void Fldr::FromXMLNode(XMLNode* node) {
  if (!node) return;
  DataInst::FromXMLNode(node);
  delete pParams;
  pParams = nullptr;
  int flag = node->GetAttrInt("control-flag", 0);
  int x = node->GetAttrInt("well-x", -1);
  int y = node->GetAttrInt("well-y", -1);
  if (flag == 0 && x == -1 && y == -1) return;
  FldrParams& params = Params();
  params.iControlFlag = flag;
  params.iWellX = x;
  params.iWellY = y;
}

XMLNode* Fldr::ToXMLNode() const {
  XMLNode* node = DataInst::ToXMLNode();
  if (!node || !pParams) return node;
  if (pParams->iControlFlag != 0) node->AddAttr("control-flag", pParams->iControlFlag);
  if (pParams->iWellX != -1) node->AddAttr("well-x", pParams->iWellX);
  if (pParams->iWellY != -1) node->AddAttr("well-y", pParams->iWellY);
  return node;
}

DString Fldr::ParamsToXML() const {
  if (!pParams) return DString();
  XMLNode node("folder_params");
  node.AddAttr("x_well", pParams->iWellX);
  node.AddAttr("y_well", pParams->iWellY);
  node.AddAttr("cmpnd_ID", pParams->iCmpndID);
  node.AddAttr("dil_sec_ID", pParams->iDilSecID);
  node.AddAttr("dil_val_idx", pParams->iDilValIdx);
  return node.Save();
}

void Fldr::ParamsFromXML(const DString& text) {
  if (text.IsEmpty()) return;
  XMLNode node;
  node.Load(text.GetStr(), nullptr);
  FldrParams& params = Params();
  params.iWellX = node.GetAttrInt("x_well", -1);
  params.iWellY = node.GetAttrInt("y_well", -1);
  params.iCmpndID = node.GetAttrInt("cmpnd_ID", -1);
  params.iDilSecID = node.GetAttrInt("dil_sec_ID", -1);
  params.iDilValIdx = node.GetAttrInt("dil_val_idx", -1);
}

void Fldr::LoadFldrTree(int64_t wkspID, ObjCache* cache) {
  if (!cache) return;
  Query query(Query::eObjFldrTbl);
  query.AddFilter(Query::Attr("workspace_id"), Query::eCmpEq, Query::Value(static_cast<long long>(wkspID)));
  QueryExecItr itr(query, cache->GetStore());
  itr.AddQCol("folder_id", QueryResult::eColKey);
  itr.AddQCol("parent_id", QueryResult::eColKey);
  itr.AddQCol("name", QueryResult::eColStr);
  itr.AddQCol("folder_type", QueryResult::eColStr);
  itr.AddQCol("control_flag", QueryResult::eColI32);
  itr.AddQCol("params_xml", QueryResult::eColStr);
  DataSchm* schema = DataSchm::Instance();
  DVector<Fldr*> fldrs;
  DVector<int64_t> parents;
  for (itr.Frst(); itr.Cont(); itr.Next()) {
    int64_t id = itr.NextKey();
    int64_t parentId = itr.NextKey();
    const char* name = itr.NextStr();
    const char* type = itr.NextStr();
    int flag = itr.NextI32();
    const char* params = itr.NextStr();
    const DataTmpl* tmpl = schema->FindDataTmpl(type ? type : "");
    if (!tmpl) tmpl = schema->FindFrstDataTmpl(VyrStore::eFldr, nullptr);
    auto* fldr = new Fldr(name, tmpl);
    fldr->SetObjID(id);
    fldr->Params().iControlFlag = flag;
    fldr->ParamsFromXML(params ? params : "");
    fldrs.Add(fldr);
    parents.Add(parentId);
    cache->AddToIndx(fldr);
  }
  // Linked after all rows are read, so that a child may come before its parent.
  // A parent that would close a ring is ignored.
  Wksp* root = Wksp::Instance();
  for (int i = 0; i < fldrs.GetSize(); ++i) {
    Fldr* fldr = fldrs[i];
    Fldr* parent = parents[i] != 0 ? cache->GetFldrByObjID(parents[i]) : nullptr;
    if (parent == fldr || (parent && parent->FindParent(fldr))) parent = nullptr;
    if (parent) parent->AddChld(fldr, true);
    else root->AddChld(fldr, true);
  }
}
