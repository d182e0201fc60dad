// DataInst: the node of the workspace data tree. It owns its children, links
// to its parent and its data template, and keeps the object cache's index in
// step with the tree.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "found/base/VyrMarker.h"
#include "store/model/VyrStore.h"

class DataTmpl;
class Project;
class Query;
class XMLNode;

class DataInst : public VyrMarker<DataInst> {
public:
  // Walks the children (and, when asked, the extension instance after them),
  // optionally only those of one template type (-1: every type).
  class ChldItr {
  public:
    ChldItr(const DataInst* node, bool withExt);
    ChldItr(const DataInst* node, int type, bool withExt);
    ChldItr(const ChldItr&) = default;
    ChldItr& operator=(const ChldItr&) = default;

    void Frst();
    void Last();
    void Next();
    void Prev();
    bool Cont() const;
    DataInst* Crnt() const;
    DataInst* operator*() const { return Crnt(); }
    DataInst* operator->() const { return Crnt(); }

  private:
    bool Matches() const;
    int Count() const { return pChldrn ? pChldrn->GetSize() : 0; }

    const DVector<DataInst*>* pChldrn;
    int32_t iPos = 0;
    int32_t iType;
    DataInst* pExt = nullptr;
  };

  explicit DataInst(const DataTmpl* tmpl);
  DataInst(const DataInst&) = delete;
  DataInst& operator=(const DataInst&) = delete;
  virtual ~DataInst();

  virtual void DeleteExtrnFiles();
  // Reads the node and its children from a "data-inst" element.
  virtual void FromXMLNode(XMLNode* node);
  // The "data-inst" element of the node and its children (the caller owns it).
  virtual XMLNode* ToXMLNode() const;
  virtual DataInst* GetExtInst() const { return nullptr; }
  // Copies name, template and direct file path.
  virtual void CopyAllButChldrn(const DataInst* src);
  virtual const DString& GetName() const = 0;
  virtual void SetName(const char* name) = 0;
  virtual DString GetFilePath() const { return GetFilePathDirect(); }
  // With clean, a physical path gets illegal characters removed from its file name.
  virtual void SetFilePath(const char* path, bool clean);
  virtual void SetFilePathDirect(const char*) {}
  virtual const DString& GetFilePathDirect() const;

  const DataTmpl* GetDataTmpl() const { return pTmpl; }
  // The template's type; eNoType without template.
  int GetDataType() const;
  DataInst* GetParent() const { return pParent; }
  void SetParent(DataInst* parent) { pParent = parent; }
  int GetNumChld() const { return vChldrn.GetSize(); }
  bool HasChld() const { return vChldrn.GetSize() > 0; }
  DataInst* GetChld(int i) const { return i >= 0 && i < vChldrn.GetSize() ? vChldrn[i] : nullptr; }
  bool FindParent(const DataInst* node) const;
  // The nearest project among the four nearest ancestors.
  Project* GetParentPrjct() const;

  // Child lists (each takes the data-tree lock).
  DataInst* AddChld(DataInst* child, bool noIndex = false);
  DataInst* AddChldUnique(DataInst* child);
  bool RmvChld(DataInst* child);
  void RmvAllChld(bool del);
  void RmvAllChld(VyrStore::EDataType type, bool del);

  DataInst* FindChld(const DString& name, bool recursive) const;
  DataInst* FindChld(const DString& name, int type) const;

  void ForceUniqueName(const DataInst* parent);
  // '*' becomes a middle dot, '/' '_' and an apostrophe '`'.
  static DString RmvIllgNameChar(const char* text);
  // The names from below the root down to this node, joined with "/".
  DString GetFullNamePath() const;
  // The names from below the ancestor down to this node, joined with ".".
  DString GetRelativeName(const DataInst* ancestor) const;
  // The path as it is: paths on network mounts stay openable under their own name.
  static DString PrepareFilePath(const char* path) { return DString(path ? path : ""); }

  // Subtree searches (no lock, no store): the node that holds target (as a
  // child or extension instance), and the first project below with the GUID.
  DataInst* FindRcrsv(const DataInst* target) const;
  DataInst* FindRcrsvByPrjctGuID(const char* guid) const;
  // Appends the descendants of the type (eNoType: all) in pre-order; folders
  // include root folders. Extension instances are not entered.
  void GetAllChld(DVector<DataInst*>* out, VyrStore::EDataType type) const;
  // Marking stops at a node that already carries any of the bits.
  void MarkDataRcrsv(unsigned bits);
  void UnMarkDataRcrsv(unsigned bits);

  // Store filters on the projects below this node, at any depth, regardless of
  // folders in between, or as direct children.
  void GetFilterPrjctsRcrsv(Query* query, bool newGroup) const;
  void GetFilterChldPrjctsNoFldr(Query* query, bool newGroup) const;
  void GetFilterChldPrjcts(Query* query, bool newGroup, bool noPath) const;
  // The child project of that name, found through the store; null when none.
  Project* GetChldPrjct(const DString& name) const;
  // Detaches the node's projects and folders in the store and destroys the node.
  // With autoOnly only the automatic projects below are detached and the tree
  // stays. False for a null node or, without autoOnly, a node without parent
  // (then the store is left unchanged).
  static bool DelDataRcrsv(DataInst* node, bool delFiles, bool autoOnly);

  // This node becomes a deep copy of the source.
  void Copy(const DataInst* src);
  // Adds a deep copy of this node as the target's last child.
  DataInst* AddCopyTo(DataInst* target) const;

protected:
  void SetDataTmpl(const DataTmpl* tmpl) { pTmpl = tmpl; }
  // Drops every child from the cache index and destroys it; under the lock.
  void DeleteChldrn();

private:
  const DataTmpl* pTmpl;
  DataInst* pParent = nullptr;
  DVector<DataInst*> vChldrn{true};
};

VYR_MARKER_EXTERN(DataInst)
