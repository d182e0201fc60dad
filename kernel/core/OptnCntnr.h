// Option container: items in registration order with an index by name and group,
// their storage in the user configuration (group "Options"), and the global
// options, the one container whose registration reads stored values.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "kernel/core/OptnItem.h"

#include <map>
#include <string>
#include <utility>

class OptnCntnr {
public:
  explicit OptnCntnr(bool ownsItems);
  // An owning container with a clone of every item of the other, in its order.
  OptnCntnr(const OptnCntnr& other);
  OptnCntnr& operator=(const OptnCntnr&) = delete;
  // Detaches every item; deletes them when the container owns them.
  virtual ~OptnCntnr();

  // Appends the item unless one of the same unique name is registered. The
  // global options first give it its stored value.
  void RgstrOptnItem(AOptnItem* item);
  void UnRgstrOptnItem(AOptnItem* item);
  AOptnItem* GetOptnItem(const DString& name, const DString& groupName) const;
  // Takes the values of the other container's items, matched by name and group;
  // nothing when the two hold different numbers of items.
  void SyncVal(const OptnCntnr& other);
  int GetNumOptnItem() const { return items.GetSize(); }

  // The user configuration, group "Options" of the portal's profile, one key per
  // item under its unique name.
  void ToRgstry();
  void FromRgstry();
  void DeleteRgstry();

  class OptnItr : public DListItr<AOptnItem*> {
  public:
    explicit OptnItr(const OptnCntnr* cntnr) : DListItr<AOptnItem*>(cntnr ? &cntnr->items : nullptr) {}
  };

  static constexpr const char* kRgstryGroup = "Options";

private:
  bool bOwnsItems;
  DList<AOptnItem*> items;
  std::map<std::pair<std::string, std::string>, AOptnItem*> index;
};

// The engine's global options. Only the single instance reads stored values
// when items register; its option table comes with the engine start-up.
class GlblOptns : public OptnCntnr {
public:
  GlblOptns();
  GlblOptns(const GlblOptns& other);
  ~GlblOptns() override;

  // Created on first call; never null.
  static GlblOptns* Instance();
  static bool HasInstance() { return pSingleInstance != nullptr; }
  // Deletes the instance; a later Instance makes a fresh, empty one.
  static void DeleteInstance();
  static bool IsInstance(const OptnCntnr* cntnr) { return cntnr && cntnr == pSingleInstance; }

private:
  static GlblOptns* pSingleInstance;
};
