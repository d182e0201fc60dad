// DataInst: searching, marking and collecting a subtree, the store filters on
// the projects below a node, and deleting a subtree in the store and in memory.
#include "store/model/DataInst.h"

#include "store/datastore/Query.h"
#include "store/datastore/QueryEngine.h"
#include "store/datastore/Store.h"
#include "store/model/DataInstHndl.h"
#include "store/model/DataInstLock.h"
#include "store/model/Fldr.h"
#include "store/model/ObjCache.h"
#include "store/model/Project.h"
#include "store/workspace/Wksp.h"

namespace {
using Attr = Query::Attr;
using Value = Query::Value;

Value Id(int64_t id) { return Value(static_cast<long long>(id)); }

void AddWkspFilter(Query* query, bool newGroup) {
  query->AddFilter(Attr("workspace_id"), Query::eCmpEq, Id(Wksp::Instance()->GetWkspID()),
                   newGroup ? Query::eLgcAndGroup : Query::eLgcAnd);
}
void AddPathFilter(Query* query, const DString& pattern) {
  query->AddFilter(Attr("full_name_path"), Query::eCmpLike, Value(pattern));
}
void AddBelowFilter(Query* query, const DataInst* node) { AddPathFilter(query, node->GetFullNamePath() + "/*"); }
void AddNullFilter(Query* query, const char* column) { query->AddFilter(Attr(column), Query::eCmpNull, Value("")); }
void AddIdFilter(Query* query, const char* column, int64_t id, int lgc = Query::eLgcAnd) {
  query->AddFilter(Attr(column), Query::eCmpEq, Id(id), lgc);
}
const Project* AsPrjct(const DataInst* node) { return dynamic_cast<const Project*>(node); }
} // namespace

// ---- searches

DataInst* DataInst::FindRcrsv(const DataInst* target) const {
  ChldItr it(this, true);
  for (it.Frst(); it.Cont(); it.Next()) {
    if (*it == target) return const_cast<DataInst*>(this);
    if (DataInst* found = it->FindRcrsv(target)) return found;
  }
  return nullptr;
}

DataInst* DataInst::FindRcrsvByPrjctGuID(const char* guid) const {
  const char* text = guid ? guid : "";
  ChldItr it(this, true);
  for (it.Frst(); it.Cont(); it.Next()) {
    const Project* prjct = AsPrjct(*it);
    if (prjct && prjct->GetGuID() == text) return *it;
    if (DataInst* found = it->FindRcrsvByPrjctGuID(text)) return found;
  }
  return nullptr;
}

void DataInst::GetAllChld(DVector<DataInst*>* out, VyrStore::EDataType type) const {
  for (int i = 0; i < vChldrn.GetSize(); ++i) {
    DataInst* child = vChldrn[i];
    int childType = child->GetDataType();
    if (type == VyrStore::eNoType || (child->pTmpl && childType == type) ||
        (type == VyrStore::eFldr && childType == VyrStore::eRootFldr))
      out->Add(child);
    child->GetAllChld(out, type);
  }
}

void DataInst::MarkDataRcrsv(unsigned bits) {
  if (bits == 0 || GetMark(bits)) return;
  SetMark(bits);
  for (int i = 0; i < vChldrn.GetSize(); ++i) vChldrn[i]->MarkDataRcrsv(bits);
}

void DataInst::UnMarkDataRcrsv(unsigned bits) {
  if (bits == 0) return;
  RmvMark(bits);
  for (int i = 0; i < vChldrn.GetSize(); ++i) vChldrn[i]->UnMarkDataRcrsv(bits);
}

// ---- store filters

void DataInst::GetFilterPrjctsRcrsv(Query* query, bool newGroup) const {
  AddWkspFilter(query, newGroup);
  if (this == Wksp::Instance()) AddPathFilter(query, "**");
  else AddBelowFilter(query, this);
}

void DataInst::GetFilterChldPrjctsNoFldr(Query* query, bool newGroup) const {
  if (!query) return;
  AddWkspFilter(query, newGroup);
  const DataInst* parent = pParent;
  const DataInst* grand = parent ? parent->pParent : nullptr;
  if (const Project* prjct = AsPrjct(this)) {
    AddIdFilter(query, "parent_id", prjct->GetObjID());
  } else if (const Project* prjct = AsPrjct(parent)) {
    AddIdFilter(query, "parent_id", prjct->GetObjID());
  } else if (const Project* prjct = AsPrjct(grand)) {
    AddIdFilter(query, "parent_id", prjct->GetObjID());
  } else if (dynamic_cast<const Fldr*>(this)) {
    AddNullFilter(query, "parent_id");
    AddBelowFilter(query, this);
  } else {
    AddPathFilter(query, "**");
    AddNullFilter(query, "parent_id");
  }
}

void DataInst::GetFilterChldPrjcts(Query* query, bool newGroup, bool noPath) const {
  if (!query) return;
  AddWkspFilter(query, newGroup);
  const DataInst* parent = pParent;
  const DataInst* grand = parent ? parent->pParent : nullptr;
  if (AsPrjct(this)) {
    AddBelowFilter(query, this);
    AddNullFilter(query, "parent_id");
  } else if (const Project* prjct = AsPrjct(parent)) {
    AddIdFilter(query, "parent_id", prjct->GetObjID());
    query->AddFilter(Attr("sub_type"), Query::eCmpNe, Value("SUBS"));
    if (!noPath) AddBelowFilter(query, this);
  } else if (const Project* prjct = AsPrjct(grand)) {
    AddIdFilter(query, "parent_id", prjct->GetObjID());
    if (!noPath) AddBelowFilter(query, this);
  } else if (const auto* fldr = dynamic_cast<const Fldr*>(this)) {
    AddNullFilter(query, "parent_id");
    AddIdFilter(query, "folder_id", fldr->GetObjID());
    if (!noPath) AddBelowFilter(query, this);
  } else {
    AddPathFilter(query, "**");
    AddNullFilter(query, "parent_id");
    AddNullFilter(query, "folder_id");
  }
}

Project* DataInst::GetChldPrjct(const DString& name) const {
  Query query(Query::eObjPrj);
  GetFilterChldPrjcts(&query, false, false);
  query.AddAttr(Attr("name"));
  query.AddAttr(Attr("project_id"));
  QueryExecSnglItr rows(query, nullptr);
  for (rows.Frst(); rows.Cont(); rows.Next()) {
    const char* rowName = rows.NextStr();
    int64_t id = rows.NextI64();
    // A project that cannot be loaded resolves to null.
    if (name == (rowName ? rowName : "")) return ProjectHndl(id).GetPtr();
  }
  return nullptr;
}

// ---- deleting

bool DataInst::DelDataRcrsv(DataInst* node, bool delFiles, bool autoOnly) {
  if (!node) return false;
  DSingleLock lock(&g_DataInstMutex, true);
  DataInst* parent = node->pParent;
  // A node without parent cannot leave the tree: refused before the store changes.
  if (!parent && !autoOnly) return false;
  const Project* nodePrjct = AsPrjct(node);
  const int64_t prjctID = nodePrjct ? nodePrjct->GetObjID() : 0;
  Wksp* wksp = Wksp::Instance();
  if (Store* store = wksp->GetStore()) {
    Query query(0);
    node->GetFilterPrjctsRcrsv(&query, false);
    if (autoOnly) {
      query.AddFilter(Attr("auto_project"), Query::eCmpEq, Value("1"));
    } else if (nodePrjct) {
      AddIdFilter(&query, "project_id", prjctID, Query::eLgcOr);
      query.AddFilter(Attr("1"), Query::eCmpEq, Value(1), Query::eLgcAndGroup);
    }
    if (delFiles) Project::DeleteExtrnFilesFltr(query, true);
    query.SetObjType(Query::eObjPrjTbl);
    {
      QueryExecItr rows(query, nullptr);
      rows.AddQCol("project_id", QueryResult::eColKey);
      DVector<int64_t> ids;
      for (rows.Frst(); rows.Cont(); rows.Next()) ids.Add(rows.NextKey());
      if (ids.GetSize() > 0) store->RemovePrjcts(ids.GetData(), ids.GetSize());
    }
    if (autoOnly) return true;
    DVector<DataInst*> fldrs;
    fldrs.Add(node);
    node->GetAllChld(&fldrs, VyrStore::eFldr);
    DVector<int64_t> fldrIDs;
    for (int i = fldrs.GetSize() - 1; i >= 0; --i)
      if (const auto* fldr = dynamic_cast<const Fldr*>(fldrs[i]); fldr && fldr->GetObjID() != 0)
        fldrIDs.Add(fldr->GetObjID());
    if (fldrIDs.GetSize() > 0) store->RemoveFldrs(&fldrIDs);
  } else if (delFiles) {
    node->DeleteExtrnFiles();
  }
  // The automatic-only form never changes the tree, with a store or without.
  if (autoOnly) return true;
  if (!parent) return false;

  bool removed = false;
  {
    DSingleLock inner(&g_DataInstMutex, true);
    ObjCache* cache = wksp->GetStore() ? wksp->GetCache() : nullptr;
    if (!cache || cache->RmvFromIndx(node)) {
      int i = parent->vChldrn.Find(node);
      if (i >= 0) {
        parent->vChldrn.RmvAt(i);
        node->pParent = nullptr;
        removed = true;
      }
    }
  }
  if (!removed) {
    DataInst* ext = parent->GetExtInst();
    if (ext && ext->RmvChld(node)) delete node;
    return true;
  }
  delete node;
  auto* fldr = dynamic_cast<Fldr*>(parent);
  if (!fldr || fldr->GetObjID() != 0) return true;
  // Folders that exist only in memory vanish when they become empty.
  if (!fldr->HasChld()) {
    DelDataRcrsv(fldr, true, false);
    return true;
  }
  if (fldr->GetSpecialID() != prjctID) return true;
  const Project* first = nullptr;
  for (int i = 0; i < fldr->GetNumChld() && !first; ++i) first = AsPrjct(fldr->GetChld(i));
  if (!first) return true;
  for (DataInst* p = fldr; p; p = p->pParent) {
    auto* up = dynamic_cast<Fldr*>(p);
    if (!up || up->GetSpecialID() != prjctID) break;
    up->SetSpecialID(first->GetObjID());
  }
  return true;
}
