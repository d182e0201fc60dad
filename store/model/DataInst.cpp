// DataInst: child lists under the data-tree lock, look-ups, names, copying and
// the "data-inst" element.
#include "store/model/DataInst.h"

#include "dataif/nvx/NVXMoniker.h"
#include "found/exec/DPrgrsCntr.h"
#include "found/file/DPath.h"
#include "found/misc/DRegEx.h"
#include "found/xml/XMLNode.h"
#include "store/datastore/StoreConn.h"
#include "store/model/DataInstLock.h"
#include "store/model/DataSchm.h"
#include "store/model/ObjCache.h"
#include "store/model/Project.h"
#include "store/workspace/Wksp.h"

#include <strings.h>

VYR_MARKER_INSTANTIATE(DataInst)

namespace {
// The workspace's object cache; without a connection nothing is indexed, so
// removals need not create one.
ObjCache* IndexCache(bool create) {
  if (!create && !StoreConn::HasInstance()) return nullptr;
  return Wksp::Instance()->GetCache();
}
void AddToIndex(DataInst* node) {
  if (ObjCache* cache = IndexCache(true)) cache->AddToIndx(node);
}
bool RmvFromIndex(DataInst* node) {
  ObjCache* cache = IndexCache(false);
  return cache ? cache->RmvFromIndx(node) : true;
}
const char kDataInst[] = "data-inst";
} // namespace

// ---- child iterator

DataInst::ChldItr::ChldItr(const DataInst* node, bool withExt) : ChldItr(node, -1, withExt) {}

DataInst::ChldItr::ChldItr(const DataInst* node, int type, bool withExt)
    : pChldrn(node ? &node->vChldrn : nullptr), iType(type), pExt(node && withExt ? node->GetExtInst() : nullptr) {}

bool DataInst::ChldItr::Matches() const {
  if (iType == -1) return true;
  DataInst* node = Crnt();
  return node && node->GetDataType() == iType && node->GetDataTmpl();
}

void DataInst::ChldItr::Frst() {
  iPos = 0;
  while (Cont() && !Matches()) ++iPos;
}

void DataInst::ChldItr::Last() {
  iPos = pExt ? Count() : Count() - 1;
  while (Cont() && !Matches()) --iPos;
}

void DataInst::ChldItr::Next() {
  ++iPos;
  while (Cont() && !Matches()) ++iPos;
}

void DataInst::ChldItr::Prev() {
  --iPos;
  while (Cont() && !Matches()) --iPos;
}

bool DataInst::ChldItr::Cont() const { return (iPos >= 0 && iPos < Count()) || (pExt && iPos == Count()); }

DataInst* DataInst::ChldItr::Crnt() const {
  if (iPos >= 0 && iPos < Count()) return (*pChldrn)[iPos];
  return pExt && iPos == Count() ? pExt : nullptr;
}

// ---- node

DataInst::DataInst(const DataTmpl* tmpl) : pTmpl(tmpl) {}

DataInst::~DataInst() {
  DeleteChldrn();
  vChldrn.RmvAll();
  pTmpl = nullptr;
  pParent = nullptr;
}

void DataInst::DeleteChldrn() {
  DSingleLock lock(&g_DataInstMutex, true);
  for (int i = 0; i < vChldrn.GetSize(); ++i)
    if (RmvFromIndex(vChldrn[i])) delete vChldrn[i];
  vChldrn.RmvAll();
}

void DataInst::DeleteExtrnFiles() {
  ChldItr it(this, true);
  for (it.Frst(); it.Cont(); it.Next()) it->DeleteExtrnFiles();
}

int DataInst::GetDataType() const { return pTmpl ? pTmpl->GetType() : VyrStore::eNoType; }

const DString& DataInst::GetFilePathDirect() const {
  static const DString empty;
  return empty;
}

void DataInst::SetFilePath(const char* path, bool clean) {
  DString text(path ? path : "");
  if (clean && NVXMoniker(text, nullptr).IsPhysFilePath()) {
    DString file = RmvIllgFileChar(StripPath(text));
    text = PrepareFilePath(StripFile(text)) + file;
  }
  SetFilePathDirect(text);
}

bool DataInst::FindParent(const DataInst* node) const {
  if (!node) return false;
  for (DataInst* p = pParent; p; p = p->pParent)
    if (p == node) return true;
  return false;
}

Project* DataInst::GetParentPrjct() const {
  DataInst* p = pParent;
  for (int i = 0; i < 4 && p; ++i, p = p->pParent)
    if (auto* prjct = dynamic_cast<Project*>(p)) return prjct;
  return nullptr;
}

DataInst* DataInst::AddChld(DataInst* child, bool noIndex) {
  if (!child) return nullptr;
  DSingleLock lock(&g_DataInstMutex, true);
  child->pParent = this;
  vChldrn.Add(child);
  if (!noIndex) AddToIndex(child);
  return child;
}

DataInst* DataInst::AddChldUnique(DataInst* child) {
  if (!AddChld(child)) return nullptr;
  child->ForceUniqueName(nullptr);
  return child;
}

bool DataInst::RmvChld(DataInst* child) {
  if (!child) return false;
  DSingleLock lock(&g_DataInstMutex, true);
  if (!RmvFromIndex(child)) return false;
  int i = vChldrn.Find(child);
  if (i < 0) return false;
  vChldrn.RmvAt(i);
  child->pParent = nullptr;
  return true;
}

void DataInst::RmvAllChld(bool del) {
  DSingleLock lock(&g_DataInstMutex, true);
  if (del) {
    for (int i = 0; i < vChldrn.GetSize(); ++i)
      if (RmvFromIndex(vChldrn[i])) delete vChldrn[i];
  }
  vChldrn.RmvAll();
}

void DataInst::RmvAllChld(VyrStore::EDataType type, bool del) {
  DSingleLock lock(&g_DataInstMutex, true);
  for (int i = vChldrn.GetSize() - 1; i >= 0; --i) {
    DataInst* child = vChldrn[i];
    if (!child->pTmpl || child->pTmpl->GetType() != type) continue;
    vChldrn.RmvAt(i);
    if (del && RmvFromIndex(child)) delete child;
  }
}

DataInst* DataInst::FindChld(const DString& name, bool recursive) const {
  for (int i = 0; i < vChldrn.GetSize(); ++i) {
    DataInst* child = vChldrn[i];
    if (child->GetName() == name) return child;
    if (recursive)
      if (DataInst* found = child->FindChld(name, true)) return found;
  }
  return nullptr;
}

DataInst* DataInst::FindChld(const DString& name, int type) const {
  for (int i = 0; i < vChldrn.GetSize(); ++i) {
    DataInst* child = vChldrn[i];
    if ((type == -1 || (child->pTmpl && child->GetDataType() == type)) && child->GetName() == name) return child;
  }
  return nullptr;
}

// ---- names

void DataInst::ForceUniqueName(const DataInst* parent) {
  const DataInst* container = parent ? parent : pParent;
  if (!container) return;
  static const DRegEx number("\\((\\d+)\\)$");
  DString name = GetName();
  for (bool clash = true; clash;) {
    clash = false;
    for (int i = 0; i < container->vChldrn.GetSize(); ++i) {
      DataInst* other = container->vChldrn[i];
      if (other == this || other->GetName() != name) continue;
      DString match;
      int pos = number.FindPos(name, match, 0, 0);
      DString digits = number.FindStr(name, 1);
      if (pos >= 0 && !digits.IsEmpty()) {
        DString next;
        next.Format("(%d)", atoi(digits) + 1);
        DString head;
        head.SetString(name, pos);
        name = head + next;
      } else {
        name += "(1)";
      }
      clash = true;
      break;
    }
  }
  SetName(name);
}

DString DataInst::RmvIllgNameChar(const char* text) {
  DString out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '*') out += "\xC2\xB7";
    else if (*p == '/') out += '_';
    else if (*p == '\'') out += '`';
    else out += *p;
  }
  return out;
}

DString DataInst::GetFullNamePath() const {
  DString path;
  for (const DataInst* node = this; node && node->pParent; node = node->pParent) {
    DString name = RmvIllgNameChar(node->GetName());
    path = path.IsEmpty() ? name : name + "/" + path;
  }
  return path;
}

DString DataInst::GetRelativeName(const DataInst* ancestor) const {
  DString path;
  for (const DataInst* node = this; node && node != ancestor; node = node->pParent)
    path = path.IsEmpty() ? node->GetName() : node->GetName() + "." + path;
  return path;
}

// ---- copying

void DataInst::CopyAllButChldrn(const DataInst* src) {
  if (!src || src == this) return;
  SetName(src->GetName());
  pTmpl = src->pTmpl;
  SetFilePathDirect(src->GetFilePathDirect());
}

void DataInst::Copy(const DataInst* src) {
  if (!src) return;
  DeleteChldrn();
  for (int i = 0; i < src->vChldrn.GetSize(); ++i) src->vChldrn[i]->AddCopyTo(this);
  CopyAllButChldrn(src);
}

DataInst* DataInst::AddCopyTo(DataInst* target) const {
  if (!target) return nullptr;
  DSingleLock lock(&g_DataInstMutex, true);
  DataInst* copy = VyrStore::CreateDataInst(pTmpl);
  if (copy) copy->CopyAllButChldrn(this);
  for (int i = 0; i < vChldrn.GetSize(); ++i) vChldrn[i]->AddCopyTo(copy);
  if (!copy) return nullptr;
  copy->pParent = target;
  target->vChldrn.Add(copy);
  AddToIndex(copy);
  return copy;
}

// ---- XML

XMLNode* DataInst::ToXMLNode() const {
  auto* node = new XMLNode(kDataInst);
  node->AddAttr("name", GetName().GetStr());
  node->AddAttr("type", pTmpl ? pTmpl->GetName().GetStr() : "PROJECT");
  if (!GetFilePathDirect().IsEmpty()) node->AddAttr("file", GetFilePath().GetStr());
  for (int i = 0; i < vChldrn.GetSize(); ++i)
    if (XMLNode* child = vChldrn[i]->ToXMLNode()) node->AddChld(child);
  return node;
}

void DataInst::FromXMLNode(XMLNode* node) {
  if (!node) return;
  SetName(node->GetAttrStr("name"));
  DataSchm* schema = DataSchm::Instance();
  pTmpl = schema->FindDataTmpl(node->GetAttrStr("type", "No type found!"));
  if (node->HasAttr("file")) SetFilePathDirect(node->GetAttrStr("file"));
  XMLNode::ChldItr it(node);
  for (it.Frst(); it.Cont(); it.Next()) {
    if (!DPrgrsCntr::Step()) break;
    if (!it->GetName() || strcasecmp(it->GetName(), kDataInst) != 0) continue;
    const DataTmpl* tmpl = schema->FindDataTmpl(it->GetAttrStr("type"));
    if (!tmpl) continue;
    if (tmpl->GetType() == VyrStore::eScene && Wksp::Instance()->GetStore()) {
      ObjCache* cache = Wksp::Instance()->GetCache();
      if (Project* prjct = cache->GetPrjctByGuID(it->GetAttrStr("scene-id"), false)) {
        prjct->RmvMark(~0u);
        if (prjct->IsDeleted()) {
          prjct->NewVersion();
          DataInst* former = prjct->GetParent();
          if (former && former != this) {
            former->RmvChld(prjct);
            DataInst* up = former->GetParent();
            DataInst* ext = up ? up->GetExtInst() : nullptr;
            if (!former->HasChld() && ext && ext->RmvChld(former)) delete former;
            AddChld(prjct);
          }
        } else if (it->GetAttrStr("grid-stamp") != prjct->GetGridStamp()) {
          prjct->NewVersion();
          prjct->FromXMLNode(it.Crnt());
        }
        continue;
      }
    }
    if (tmpl->GetName() == "TileList") {
      if (DataInst* existing = FindChld(it->GetAttrStr("name"), false)) {
        existing->FromXMLNode(it.Crnt());
        continue;
      }
    }
    DataInst* child = VyrStore::CreateDataInst(tmpl);
    if (!child) continue;
    AddChld(child);
    child->FromXMLNode(it.Crnt());
  }
}
