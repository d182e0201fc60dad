// Shared vocabulary of the project model: node types, rule-set release states
// and the node factory.
#pragma once

#include <cstdint>

class DataInst;
class DataTmpl;

namespace VyrStore {

// Type of a data template and so of a node.
enum EDataType : int32_t {
  eNoType = 0,
  eRootFldr = 1,
  eFldr = 2,
  eScene = 3,
  eImgLayer = 4,
  eThmLayer = 5,
  eMetaData = 6,
};

// Release state of a rule set kept in the data store.
enum EState : int32_t { eDraft = 0, eReview = 1, eRelease = 2 };

// A new node of the class that the template's type names; null for null.
DataInst* CreateDataInst(const DataTmpl* tmpl);
// "Draft", "Review", "Release" or "State Unknown".
const char* GetStateStr(EState state);

} // namespace VyrStore
