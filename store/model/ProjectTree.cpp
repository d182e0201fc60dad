// Project: its sub-workspace folders and its place in the data tree after it
// was read from the store.
#include "store/model/Project.h"

#include "store/model/DataSchm.h"
#include "store/model/ObjCache.h"
#include "store/workspace/Wksp.h"

#include <string>

namespace {

// The template of exactly that name; null when the schema has none.
const DataTmpl* ExactTmpl(const char* name) {
  DataSchm* schema = DataSchm::Instance();
  return schema->GetDataTmpl(schema->FindDataTmplIndx(name));
}

// Cuts the path before its last "/" and gives the component then last; "x"
// when there is no "/" to cut at or to find the component after.
std::string CutLastComponent(std::string& path) {
  size_t cut = path.rfind('/');
  if (cut == std::string::npos) {
    path.clear();
    return "x";
  }
  path.resize(cut);
  size_t start = path.rfind('/');
  return start == std::string::npos ? "x" : path.substr(start + 1);
}

} // namespace

DataInst* Project::MakeSubFldr(const char* name, DataInst* parent) {
  if (!pSubWksp) {
    pSubWksp = VyrStore::CreateDataInst(ExactTmpl("Folder"));
    if (pSubWksp) pSubWksp->SetParent(this);
  }
  if (!name) return pSubWksp;
  DString clean = RmvIllgNameChar(name);
  DataInst* target = parent ? parent : pSubWksp;
  if (target)
    if (DataInst* found = target->FindChld(clean, false)) return found;
  DataInst* fldr = VyrStore::CreateDataInst(ExactTmpl("TileList"));
  if (!fldr) return nullptr;
  fldr->SetName(clean);
  if (target) {
    target->AddChld(fldr);
    if (target == pSubWksp) fldr->SetParent(this);
  }
  return fldr;
}

void Project::SetPrntIDs(ObjCache* cache, int64_t fldrID, int64_t prntPrjctID, char subType, DString fullNamePath) {
  if (GetParent() || !cache) return;
  DataInst* target = fldrID != 0 ? cache->GetFldrByObjID(fldrID) : nullptr;
  Project* parent = prntPrjctID != 0 ? cache->GetPrjctByObjID(prntPrjctID) : nullptr;
  if (parent && !fullNamePath.IsEmpty()) {
    std::string path(fullNamePath.GetStr());
    std::string component = CutLastComponent(path);
    switch (subType) {
    case 'O':
    case 'R':
      target = parent->MakeSubFldr(component.c_str(), nullptr);
      break;
    case 'S': {
      std::string upper = CutLastComponent(path);
      DataInst* fldr = parent->MakeSubFldr(upper.c_str(), nullptr);
      target = fldr ? parent->MakeSubFldr("subsets", fldr) : nullptr;
      break;
    }
    case 'T':
      target = parent->MakeSubFldr("tiles", nullptr);
      break;
    default:
      break;
    }
  }
  (target ? target : Wksp::Instance())->AddChld(this, true);
  cache->AddToIndx(this);
}
