// Option container and the global options' single instance.
#include "kernel/core/OptnCntnr.h"

#include "found/cnfg/DSysCnfg.h"

namespace {

std::pair<std::string, std::string> KeyOf(const DString& name, const DString& group) {
  return {std::string(name.GetStr()), std::string(group.GetStr())};
}

bool IsStored(const AOptnItem* item) {
  OptnType::EDspl ctrl = item->GetControlType();
  return item->NeedSerialize() && ctrl != OptnType::eSubGroup && ctrl != OptnType::eHidden &&
         ctrl != OptnType::eReadOnly;
}

// Gives the item a stored text, converted into the item's current data type; a
// value that the item refuses is not taken.
void TakeStoredText(AOptnItem* item, const DString& text) {
  ExchVal old(item->GetExchVal());
  ExchVal stored(old);
  stored = text.GetStr();
  item->SetExchVal(stored);
  DString message;
  if (!item->CheckValid(message)) item->SetExchVal(old);
}

DUserCnfg OptionsCnfg(bool save) { return DUserCnfg(OptnCntnr::kRgstryGroup, save, DCnfg::eSttngPortal); }

} // namespace

OptnCntnr::OptnCntnr(bool ownsItems) : bOwnsItems(ownsItems) {}

OptnCntnr::OptnCntnr(const OptnCntnr& other) : bOwnsItems(true) {
  OptnItr it(&other);
  for (it.Frst(); it.Cont(); it.Next()) it.Crnt()->Clone(this);
}

OptnCntnr::~OptnCntnr() {
  OptnItr it(this);
  for (it.Frst(); it.Cont(); it.Next()) {
    it.Crnt()->OnDestroyOptnCntnr();
    if (bOwnsItems) delete it.Crnt();
  }
  items.RmvAll();
  index.clear();
}

void OptnCntnr::RgstrOptnItem(AOptnItem* item) {
  if (!item) return;
  DString unique = item->GetUniqueName();
  OptnItr it(this);
  for (it.Frst(); it.Cont(); it.Next())
    if (it.Crnt()->GetUniqueName() == unique) return;
  if (GlblOptns::IsInstance(this)) {
    DUserCnfg cfg = OptionsCnfg(false);
    if (cfg.HasKey(unique)) TakeStoredText(item, cfg.ReadString(unique, "ERROR"));
  }
  items.Add(item);
  index[KeyOf(item->GetName(), item->GetParentName())] = item;
}

void OptnCntnr::UnRgstrOptnItem(AOptnItem* item) {
  OptnItr it(this);
  if (it.Find(item)) it.Rmv(&items);
  auto found = index.find(KeyOf(item->GetName(), item->GetParentName()));
  if (found != index.end() && found->second == item) index.erase(found);
}

AOptnItem* OptnCntnr::GetOptnItem(const DString& name, const DString& groupName) const {
  auto found = index.find(KeyOf(name, groupName));
  return found == index.end() ? nullptr : found->second;
}

void OptnCntnr::SyncVal(const OptnCntnr& other) {
  if (other.GetNumOptnItem() != GetNumOptnItem()) return;
  OptnItr it(&other);
  for (it.Frst(); it.Cont(); it.Next()) {
    AOptnItem* source = it.Crnt();
    if (AOptnItem* own = GetOptnItem(source->GetName(), source->GetParentName())) own->SetExchVal(source->GetExchVal());
  }
}

void OptnCntnr::ToRgstry() {
  DUserCnfg cfg = OptionsCnfg(true);
  OptnItr it(this);
  for (it.Frst(); it.Cont(); it.Next())
    if (IsStored(it.Crnt())) cfg.WriteString(it.Crnt()->GetUniqueName(), static_cast<DString>(it.Crnt()->GetExchVal()));
}

void OptnCntnr::FromRgstry() {
  DUserCnfg cfg = OptionsCnfg(false);
  OptnItr it(this);
  for (it.Frst(); it.Cont(); it.Next()) {
    AOptnItem* item = it.Crnt();
    DString unique = item->GetUniqueName();
    if (item->NeedSerialize() && cfg.HasKey(unique)) TakeStoredText(item, cfg.ReadString(unique, "ERROR"));
  }
}

void OptnCntnr::DeleteRgstry() {
  DUserCnfg cfg = OptionsCnfg(true);
  OptnItr it(this);
  for (it.Frst(); it.Cont(); it.Next()) cfg.RmvKey(it.Crnt()->GetUniqueName());
}

// ---- GlblOptns ----

GlblOptns* GlblOptns::pSingleInstance = nullptr;

namespace {
// Deletes the instance when the library is unloaded.
struct GlblOptnsAutoDel {
  ~GlblOptnsAutoDel() { GlblOptns::DeleteInstance(); }
} glblOptnsAutoDel;
} // namespace

GlblOptns::GlblOptns() : OptnCntnr(false) {}

GlblOptns::GlblOptns(const GlblOptns& other) : OptnCntnr(other) {}

GlblOptns::~GlblOptns() = default;

GlblOptns* GlblOptns::Instance() {
  if (!pSingleInstance) pSingleInstance = new GlblOptns;
  return pSingleInstance;
}

void GlblOptns::DeleteInstance() {
  GlblOptns* instance = pSingleInstance;
  pSingleInstance = nullptr;
  delete instance;
}
