// DataInstHndl and ProjectHndl: handles that find a data-tree node again by
// kind and store id through the workspace's object cache, or by address.
#pragma once

#include <cstdint>

class DataInst;
class Project;

class DataInstHndl {
public:
  enum EType : int8_t { ePtr = 0, ePrjctID = 1, eFldrID = 2, eSpclFldr = 3, eSpclFldrPrnt = 4 };

  DataInstHndl() = default;
  DataInstHndl(const DataInst* node);
  // A handle of id 0 is a null pointer handle.
  DataInstHndl(int64_t id, EType type) : eType(id != 0 ? type : ePtr), iVal(id) {}

  DataInst* GetPtr() const;
  operator DataInst*() const { return GetPtr(); }
  DataInst& operator*() const { return *GetPtr(); }
  DataInst* operator->() const { return GetPtr(); }
  bool IsNull() const { return GetPtr() == nullptr; }
  EType GetType() const { return eType; }
  int64_t GetID() const { return iVal; }

  bool operator==(const DataInstHndl& other) const;
  bool operator!=(const DataInstHndl& other) const { return !(*this == other); }
  // By type, then by the stored value; never resolves a node.
  bool operator<(const DataInstHndl& other) const;

private:
  bool IsIdType() const { return eType >= ePrjctID && eType <= eSpclFldrPrnt; }

  EType eType = ePtr;
  int64_t iVal = 0;
};

class ProjectHndl {
public:
  ProjectHndl() = default;
  ProjectHndl(const Project* prjct);
  explicit ProjectHndl(int64_t prjctID) : hndl(prjctID, DataInstHndl::ePrjctID) {}

  Project* GetPtr() const;
  operator Project*() const { return GetPtr(); }
  Project& operator*() const { return *GetPtr(); }
  Project* operator->() const { return GetPtr(); }
  int64_t GetPrjctID() const { return hndl.GetID(); }
  operator DataInstHndl() const { return hndl; }
  bool operator==(const ProjectHndl& other) const { return hndl == other.hndl; }
  bool operator<(const ProjectHndl& other) const { return hndl < other.hndl; }

private:
  DataInstHndl hndl;
};
