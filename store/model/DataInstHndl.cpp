// Handles: recording a node by kind and id, resolving it through the cache,
// ordering; and the node factory of the library.
#include "store/model/DataInstHndl.h"

#include "store/model/DataSchm.h"
#include "store/model/Fldr.h"
#include "store/model/ImgLayer.h"
#include "store/model/MetaData.h"
#include "store/model/ObjCache.h"
#include "store/model/Project.h"
#include "store/model/ThmLayer.h"
#include "store/workspace/Wksp.h"

namespace {
int64_t AddressOf(const DataInst* node) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(node)); }
DataInst* NodeAt(int64_t value) { return reinterpret_cast<DataInst*>(static_cast<intptr_t>(value)); }
} // namespace

DataInstHndl::DataInstHndl(const DataInst* node) : iVal(AddressOf(node)) {
  if (!node) return;
  if (auto* prjct = dynamic_cast<const Project*>(node)) {
    if (prjct->GetObjID() != 0 && !prjct->IsReadOnly()) {
      eType = ePrjctID;
      iVal = prjct->GetObjID();
    }
    return;
  }
  auto* fldr = dynamic_cast<const Fldr*>(node);
  if (!fldr) return;
  if (fldr->GetObjID() != 0) {
    eType = eFldrID;
    iVal = fldr->GetObjID();
    return;
  }
  int64_t special = fldr->GetSpecialID();
  if (special == 0) return;
  Fldr* level1 = Wksp::Instance()->GetCache()->GetSpclFldrBySpclID(special, 1);
  if (level1 == fldr) {
    eType = eSpclFldr;
    iVal = special;
  } else if (level1 && dynamic_cast<const Fldr*>(level1->GetParent()) == fldr) {
    eType = eSpclFldrPrnt;
    iVal = special;
  }
}

DataInst* DataInstHndl::GetPtr() const {
  if (iVal == 0) return nullptr;
  ObjCache* cache = IsIdType() ? Wksp::Instance()->GetCache() : nullptr;
  switch (eType) {
  case ePrjctID:
    // A project that cannot be found resolves to null.
    return cache->GetPrjctByObjID(iVal);
  case eFldrID:
    return cache->GetFldrByObjID(iVal);
  case eSpclFldr:
    return cache->GetSpclFldrBySpclID(iVal, 1);
  case eSpclFldrPrnt:
    return cache->GetSpclFldrBySpclID(iVal, 2);
  default:
    return NodeAt(iVal);
  }
}

bool DataInstHndl::operator==(const DataInstHndl& other) const {
  if (eType != other.eType) return false;
  if (IsIdType()) return iVal == other.iVal;
  return GetPtr() == other.GetPtr();
}

bool DataInstHndl::operator<(const DataInstHndl& other) const {
  if (eType != other.eType) return eType < other.eType;
  if (IsIdType()) return iVal < other.iVal;
  return static_cast<uint64_t>(iVal) < static_cast<uint64_t>(other.iVal);
}

ProjectHndl::ProjectHndl(const Project* prjct) : hndl(prjct) {}

Project* ProjectHndl::GetPtr() const { return dynamic_cast<Project*>(hndl.GetPtr()); }

// ---- library functions

DataInst* VyrStore::CreateDataInst(const DataTmpl* tmpl) {
  if (!tmpl) return nullptr;
  switch (tmpl->GetType()) {
  case eScene:
    return new Project(tmpl);
  case eImgLayer:
    return new ImgLayer("", tmpl);
  case eThmLayer:
    return new ThmLayer("", tmpl);
  case eMetaData:
    return new MetaData(tmpl);
  default:
    return new Fldr("", tmpl);
  }
}

const char* VyrStore::GetStateStr(EState state) {
  switch (state) {
  case eDraft:
    return "Draft";
  case eReview:
    return "Review";
  case eRelease:
    return "Release";
  default:
    return "State Unknown";
  }
}
