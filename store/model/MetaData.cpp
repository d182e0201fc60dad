// MetaData: the path, the lazily loaded conversion and the XML form.
#include "store/model/MetaData.h"

#include "dataif/nvx/NVXDrvr.h"
#include "dataif/nvx/NVXMoniker.h"
#include "found/xml/XMLNode.h"
#include "store/datastore/Store.h"
#include "store/model/DataSchm.h"
#include "store/workspace/Wksp.h"

#include <cstring>

const char* const MetaData::strNeedLoadFromDB = "NEED_LOAD";

namespace {
// Kind bit of metadata nodes.
constexpr int32_t kMetaDataKind = 8;
} // namespace

// ---- ChldNodeItr

void ChldNodeItr::CloseNode() {
  if (pNode && pDrvr) pDrvr->CloseNode(pNode);
  pNode = nullptr;
}

void ChldNodeItr::Frst() {
  CloseNode();
  for (NVXSearch search : vSearches) pDrvr->FindClose(search);
  vSearches.clear();
  if (!pDrvr || !pParent) return;
  NVXSearch search = pDrvr->FindFirstChildNode(pParent, iMask);
  if (!search) return;
  vSearches.push_back(search);
  pNode = pDrvr->FindNextChildNode(vSearches.back());
}

void ChldNodeItr::Next() {
  if (vSearches.empty() || !vSearches.back()) return;
  NVXNode* next = pDrvr->FindNextChildNode(vSearches.back());
  CloseNode();
  pNode = next;
}

void ChldNodeItr::Close() {
  CloseNode();
  if (pDrvr)
    for (NVXSearch search : vSearches) pDrvr->FindClose(search);
  vSearches.clear();
  pDrvr = nullptr;
  pParent = nullptr;
}

// ---- MetaData

MetaData::MetaData(const DataTmpl* tmpl)
    : DataInst(tmpl ? tmpl : DataSchm::Instance()->FindFrstDataTmpl(VyrStore::eMetaData, nullptr)) {}

DString MetaData::GetFilePath() const { return Wksp::ResolveInputPath(DataInst::GetFilePath(), false); }

DDataPath MetaData::GetMetaDataPath() const {
  DDataPath path(mdPath);
  path.GetPath() = Wksp::ResolveInputPath(mdPath.GetPath(), false);
  return path;
}

bool MetaData::SetMetaDataPath(const NVXMoniker& moniker, int inputFolder) {
  NVXDrvr* drvr = moniker.GetDrvr();
  NVXNode* node = drvr ? moniker.GetNode() : nullptr;
  if (!node) return false;
  DString text;
  if (node->nKind & kMetaDataKind) {
    text = node->pszPath;
  } else {
    ChldNodeItr it(drvr, node, kMetaDataKind);
    it.Frst();
    if (!it.Crnt()) return false;
    text = it.Crnt()->pszPath;
  }
  if (inputFolder >= 0) {
    Wksp* wksp = Wksp::Instance();
    const char* folder = wksp->GetInputFolder(inputFolder);
    if (folder && strncmp(text.GetStr(), folder, strlen(folder)) == 0) wksp->RemoveInputFolderPath(text, inputFolder);
  }
  mdPath.Set(text, drvr->GetDriverId());
  return true;
}

const DString& MetaData::GetMetaDataCnvrt() const {
  static const DString empty;
  if (sCnvrt != strNeedLoadFromDB) return sCnvrt;
  Store* store = Wksp::Instance()->GetStore();
  if (store && store->LoadMetaDataCnvrt(const_cast<MetaData*>(this)) && sCnvrt != strNeedLoadFromDB) return sCnvrt;
  return empty;
}

void MetaData::CopyAllButChldrn(const DataInst* src) {
  auto* other = dynamic_cast<const MetaData*>(src);
  if (!other) return;
  other->GetMetaDataCnvrt();
  iObjID = other->iObjID;
  if (other != this) sName = other->sName;
  mdPath = other->mdPath;
  if (other != this) sCnvrt = other->sCnvrt;
}

XMLNode* MetaData::ToXMLNode() const {
  XMLNode* node = DataInst::ToXMLNode();
  if (!node) return nullptr;
  node->AddAttr("name", sName.GetStr());
  node->AddAttr("path", GetMetaDataPath().GetPath().GetStr());
  node->AddAttr("driver", mdPath.GetDrvr().GetStr());
  const DString& cnvrt = GetMetaDataCnvrt();
  if (!cnvrt.IsEmpty()) {
    auto* child = new XMLNode;
    if (child->Load(cnvrt.GetStr(), nullptr)) node->AddChld(child);
    else delete child;
  }
  return node;
}

void MetaData::FromXMLNode(XMLNode* node) {
  if (!node) return;
  DataInst::FromXMLNode(node);
  mdPath.Set(node->GetAttrStr("path"), node->GetAttrStr("driver"));
  sName = node->GetAttrStr("name");
  XMLNode::ChldItr it(node);
  for (it.Frst(); it.Cont(); it.Next()) {
    if (!it->GetName() || strcmp(it->GetName(), "MetaDataConversion") != 0) continue;
    XMLNode copy(*it.Crnt());
    sCnvrt = copy.Save();
    break;
  }
}
