// ChnlCntnr: the ordered layers of one map with the scene geometry they are
// mapped onto: adding, removing, sharing and preparing layers, and the
// combined no-data answer.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "found/report/DError.h"
#include "kernel/layer/Chnl.h"
#include "kernel/layer/PXLGeoPos.h"
#include "kernel/map/MapPos.h"
#include "store/model/NoDataInfo.h"

class CacheMngr;
class Map;
class XMLNode;

class ChnlCntnr : public PXLGeoPos, public DError {
public:
  // Walks the layers; a position outside the list reads as the default layer.
  class Itr {
  public:
    explicit Itr(const ChnlCntnr* cntnr) : pCntnr(cntnr) {}
    Itr(const Itr&) = default;
    Itr& operator=(const Itr&) = default;
    void Frst() { iPos = 0; }
    void Last() { iPos = pCntnr ? pCntnr->GetNumChnl() - 1 : -1; }
    void Next() { ++iPos; }
    void Prev() { --iPos; }
    bool Cont() const { return pCntnr && iPos >= 0 && iPos < pCntnr->GetNumChnl(); }
    int Indx() const { return iPos; }
    Chnl* Crnt() const { return pCntnr ? pCntnr->GetChnl(iPos) : ChnlCntnr::GetDfltChnl(); }
    Chnl* operator->() const { return Crnt(); }
    Chnl* operator*() const { return Crnt(); }

  private:
    const ChnlCntnr* pCntnr;
    int iPos = 0;
  };

  ChnlCntnr(Map* map, CacheMngr* cache);
  // Holds references on its layers: not copyable.
  ChnlCntnr(const ChnlCntnr&) = delete;
  ChnlCntnr& operator=(const ChnlCntnr&) = delete;
  ~ChnlCntnr() override;

  // Virtual operations, in slot order after those of PXLGeoPos.
  virtual void Reset();
  virtual void RmvChnl(const DVector<int>& indices, bool dropAliases);
  virtual void RmvChnl(int index, bool dropAliases);
  virtual void SwapChnl(int a, int b);
  virtual bool ChnlFromXML(XMLNode* node, DString& message) = 0;
  virtual bool UpdateChnlXML(XMLNode* node) const = 0;
  virtual void UpdtScene(bool flag) const = 0;
  virtual bool InitAccess(Chnl* layer);
  virtual bool InitAccess();

  // Adds a layer (taking a reference); null when refused.
  Chnl* AddChnl(Chnl* layer, bool skipGeo, const DString& aliasName);
  // The first layer of that data source text and channel, exactly.
  Chnl* IsChnl(const char* source, int fileChnl) const;
  int GetNumChnl() const { return vChnls.GetSize(); }
  Chnl* GetChnl(int index) const;
  bool IsInit() const { return vChnls.GetSize() > 0; }
  Map* GetMap() const { return pMap; }
  CacheMngr* GetCache() const { return pCache; }

  // Layers of other maps read through indirect layers.
  Chnl* FindReuseChnl(Chnl* layer) const;
  void ReuseChnls();
  bool HasTempChnls() const;
  int GetNumPermChnl() const;

  // Scene geometry from the layers, and the layers mapped onto it.
  void SlctMaxSize();
  void UpdtChnlMap(Chnl* layer);
  // True when some layer's mapping is not simple.
  bool UpdtChnlMap();
  void SortSlctChnl(const DVector<int>& indices);
  void EndAccess();

  int GetBytePerPxl() const;
  int GetKByte() const;

  bool HasNoDataVal(const MapPos& pos) const;
  void UpdtNoDataSetFlag();
  NoDataInfo GetGlblNoDataInfo() const;
  void SetGlblNoDataInfo(const NoDataInfo& info);
  bool IsNoDataValSet() const { return bNoDataSet; }

  double GetMaxGeoRes() const { return vChnls.GetSize() == 0 ? 1.0 : GetGeoRes(); }

  // The process-wide default layer, answered for any position outside a container.
  static Chnl* GetDfltChnl();
  static bool IsDfltChnl(const Chnl* layer) { return layer && layer == GetDfltChnl(); }

  void SetSilentMode(bool silent) { bSilent = silent; }
  bool IsSilentMode() const { return bSilent; }
  void DsblGeoCode() { bDsblGeoCode = true; }
  bool IsDsblGeoCode() const { return bDsblGeoCode; }
  void DsblAutoFit(bool disable) { bDsblAutoFit = disable; }
  bool IsDsblAutoFit() const { return bDsblAutoFit; }

protected:
  // Takes the layer out of the container and drops the container's reference.
  static void DetachChnl(Chnl* layer);
  void RenumberChnls();

private:
  bool bDsblAutoFit = false;
  bool bDsblGeoCode = false;
  DVector<Chnl*> vChnls{true};
  CacheMngr* pCache;
  Map* pMap;
  bool bSilent = false;
  bool bNoDataSet = false;
};
