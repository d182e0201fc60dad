// Wksp: the singleton root of the data tree, its state, store and cache, and
// its TMA grid layouts.
#include "store/workspace/Wksp.h"

#include "store/datastore/StoreConn.h"
#include "store/model/TMAGridLayout.h"

Wksp* Wksp::m_pSingleInstance = nullptr;
Wksp::CAutoDel Wksp::m_autoDelete;

Wksp* Wksp::Instance() {
  if (!m_pSingleInstance) m_pSingleInstance = new Wksp;
  return m_pSingleInstance;
}

void Wksp::DeleteInstance() {
  // The pointer stays set while the tree is destroyed: nodes that leave the
  // tree reach the cache through it.
  delete m_pSingleInstance;
  m_pSingleInstance = nullptr;
}

Wksp::Wksp() : DataInst(nullptr) {
  static bool markersReset = false;
  if (!markersReset) {
    VyrMarker<DataInst>::CreateMarker();
    markersReset = true;
  }
}

Wksp::~Wksp() {
  DeleteChldrn();
  ClearDose();
  for (TMAGridLayout* layout : vLayouts) delete layout;
  vLayouts.RmvAll();
}

Store* Wksp::GetStore() const { return StoreConn::HasInstance() ? StoreConn::Instance()->GetStore() : nullptr; }

ObjCache* Wksp::GetCache() const { return StoreConn::Instance()->GetCache(); }

void Wksp::SetInfoModified() {
  if (bPresent || bLoading) bInfoModified = true;
}

// ---- TMA grid layouts

TMAGridLayout* Wksp::GetTMAGridLayout(int index) const {
  return index >= 0 && index < vLayouts.GetSize() ? vLayouts[index] : nullptr;
}

TMAGridLayout* Wksp::AddTMAGridLayout(TMAGridLayout* layout) {
  if (!layout) return nullptr;
  int top = 1;
  for (TMAGridLayout* other : vLayouts) top = std::max(top, other->GetID());
  SetInfoModified();
  layout->SetID(top + 1);
  vLayouts.Add(layout);
  return layout;
}

TMAGridLayout* Wksp::GetTMAGridLayoutByID(int id) const {
  for (TMAGridLayout* layout : vLayouts)
    if (layout->GetID() == id) return layout;
  return nullptr;
}

void Wksp::SetDfltTMAGridLayout(int id) {
  if (id == iDfltLayout) return;
  iDfltLayout = id;
  SetInfoModified();
}

void Wksp::EnsureDfltTMALayout() {
  if (vLayouts.IsEmpty()) AddTMAGridLayout(new TMAGridLayout("Default"));
  if (iDfltLayout != 0 && GetTMAGridLayoutByID(iDfltLayout)) return;
  iDfltLayout = vLayouts[0]->GetID();
  SetInfoModified();
}

TMAGridLayout* Wksp::GetDfltTMAGridLayout() {
  if (iDfltLayout > 0)
    if (TMAGridLayout* layout = GetTMAGridLayoutByID(iDfltLayout)) return layout;
  EnsureDfltTMALayout();
  return GetTMAGridLayoutByID(iDfltLayout);
}
