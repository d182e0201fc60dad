// ExportSpec: the ordered export items of one project, with the keys of its
// rows in the data store.
#pragma once

#include "found/base/DContainers.h"
#include "store/export/ExportItem.h"

#include <cstdint>

class ExportSpec {
public:
  // The items in order.
  class ItemItr : public DVectorSafeItr<ExportItem> {
  public:
    explicit ItemItr(const ExportSpec* spec);
  };

  ExportSpec() = default;
  ExportSpec(const ExportSpec& other) = default;
  ExportSpec& operator=(const ExportSpec& other) = default;
  virtual ~ExportSpec() = default;

  int64_t GetObjID() const { return iObjID; }
  void SetObjID(int64_t id) { iObjID = id; }
  int64_t GetExpSetID() const { return iExpSetID; }
  void SetExpSetID(int64_t id) { iExpSetID = id; }
  int64_t GetPrjctFileID() const { return iPrjctFileID; }
  void SetPrjctFileID(int64_t id) { iPrjctFileID = id; }

  int GetItemCount() const { return vItems.GetSize(); }
  ExportItem* GetItem(int i);
  const ExportItem* GetItem(int i) const;
  ExportItem* FindItem(const char* name);
  const ExportItem* FindItem(const char* name) const;
  ExportItem* GetPrjctFileItem() { return FindItem("ProjectFile"); }
  void AddItem(const ExportItem& item);
  void RmvItem(int index);
  void RmvAllItems();

  XMLNode* ToXMLNode() const { return ToXMLNode("export-spec"); }
  // False, items unchanged, when node is no "export-spec" and has no such child.
  bool FromXMLNode(XMLNode* node) { return FromXMLNode(node, "export-spec"); }

protected:
  XMLNode* ToXMLNode(const char* tag) const;
  bool FromXMLNode(XMLNode* node, const char* tag);

private:
  int64_t iObjID = 0;
  int64_t iExpSetID = 0;
  int64_t iPrjctFileID = 0;
  DVectorSafe<ExportItem> vItems;
};
