// Map: the engine's working copy of one scene: its layer containers, object
// hierarchy, scene record, class mask, render modes, control points and export
// result overlays. Declared here with the accessors the layers use; the map's
// own operations come with the map subsystem.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "kernel/render/RndrModeInfo.h"

#include <cstdint>

class CacheMngr;
class ClssMask;
class CtrlPntCntnr;
class ImgChnlCntnr;
class ImgObjHrchy;
class Project;
class ThmChnlCntnr;

class Map {
public:
  // One export result shown as an overlay.
  struct RsltPreviewInfo {
    DString sItemName;
    DString sPath;
    bool bPreview = false;
  };
  using RsltOverlayList = DIndxList<RsltPreviewInfo, DString>;

  static constexpr const char* strMainMap = "main";
  static constexpr const char* strActiveMap = "Active Map";

  Map(const char* name, CacheMngr* cache);
  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;
  ~Map();

  const DString& GetName() const { return sName; }
  void SetName(const char* name) { sName = name ? name : ""; }
  int GetID() const { return iID; }
  void SetID(int id) { iID = id; }
  bool GetVsblFlag() const { return bVsbl; }
  void SetVsblFlag(bool visible) { bVsbl = visible; }
  ImgObjHrchy* GetObjHrchy() const { return pObjHrchy; }
  // The map's own copy of its scene's record; null without one.
  Project* GetScene() const { return pScene; }
  ImgChnlCntnr* GetPreviewImgChnlCntnr() const { return pPreviewImgCntnr; }
  ImgChnlCntnr* GetImgChnlCntnr() const { return pImgCntnr; }
  ThmChnlCntnr* GetThmChnlCntnr() const { return pThmCntnr; }
  ClssMask* GetClssMask() const { return pClssMask; }
  RndrModeInfo* GetRndrModes() { return &mRndrModes; }
  CtrlPntCntnr* GetCtrlPnts() const { return pCtrlPnts; }
  const RsltOverlayList& GetExportRsltOverlayList() const { return lExportRslts; }

  bool HasProject() const { return iState == 1 && !pPreviewImgCntnr; }
  bool HasPreviewProject() const { return iState == 1 && pPreviewImgCntnr; }
  bool HasAnyProject() const { return iState == 1; }

  // The scene in the workspace: the workspace's own project for the main map
  // when it is stored, else the map's own record.
  Project* GetWkspScene() const;

private:
  int32_t iState = 0;
  DString sName;
  int32_t iID = 0;
  bool bVsbl = true;
  RsltOverlayList lExportRslts;
  ImgObjHrchy* pObjHrchy = nullptr;
  Project* pScene = nullptr;
  ImgChnlCntnr* pPreviewImgCntnr = nullptr;
  ImgChnlCntnr* pImgCntnr = nullptr;
  ThmChnlCntnr* pThmCntnr = nullptr;
  ClssMask* pClssMask = nullptr;
  RndrModeInfo mRndrModes;
  CtrlPntCntnr* pCtrlPnts = nullptr;
};
