// ThmLayer: aliases, copying, the XML form with its "attr-table" element, and
// reading a thematic file with its attribute table.
#include "store/model/ThmLayer.h"

#include "dataif/gmx/GMXDrvrMngr.h"
#include "dataif/nvx/NVXDrvr.h"
#include "dataif/nvx/NVXMoniker.h"
#include "dataif/pxl/PXLDriverMngr.h"
#include "dataif/tbx/CnvrTbl.h"
#include "dataif/tbx/TBXDrvrMngr.h"
#include "found/file/DFile.h"
#include "found/file/DPath.h"
#include "found/report/DError.h"
#include "found/xml/XMLNode.h"
#include "store/model/DataSchm.h"
#include "store/model/ImgLayer.h"
#include "store/model/MetaData.h"
#include "store/workspace/Wksp.h"

#include <cerrno>
#include <cmath>
#include <strings.h>

namespace {
const char kIgnoreIdCol[] = "Ignore_ID_Column";
// Kind bit of the attribute-table nodes of vector layers.
constexpr int32_t kAttrTableKind = 128;

// A size read from a file in pixels: truncated toward zero and kept inside the int range.
int PixelsOf(double extent) {
  if (!std::isfinite(extent) || extent <= 0) return 0;
  return extent >= 2147483647.0 ? 2147483647 : static_cast<int>(extent);
}

DString Upper(const char* text) {
  DString result(text ? text : "");
  result.MakeUpper();
  return result;
}

template <class D>
bool CalcTBXMoniAndFrmt(D* drv, const NVXMoniker& thm, DString& thmFrmt, NVXMoniker& attr, DString& attrFrmt) {
  if (!drv) return false;
  DString extn = thm.GetFrmtExtn();
  const char* frmt = drv->GetFrmt(drv->GetFrmtIndx(extn, true));
  thmFrmt = frmt && *frmt ? DString(frmt) : extn;
  thmFrmt.MakeUpper();
  if (thmFrmt.IsEmpty()) return false;
  attrFrmt = "";
  if (thm.IsPhysFilePath()) {
    attrFrmt = Upper(drv->GetCmptTBXFormat(thmFrmt));
    if (!attrFrmt.IsEmpty()) {
      DString tableExtn = attrFrmt;
      if (TBXDrvr* td = TBXDrvrMngr::Instance()->GetDrvr(attrFrmt, 0))
        tableExtn = DFile(td->GetFrmtExtn(td->GetFrmtIndx(attrFrmt, false))).GetPhysFileExtn();
      DFile file(thm.GetMoniker());
      attr.SetMoniker(MakePhysPath(file.GetPhysFilePath(), file.GetPhysFileNoExtn(), tableExtn));
      return true;
    }
  }
  DString extnAttr = attr.GetFrmtExtn();
  if (extnAttr.IsEmpty()) return false;
  attrFrmt = Upper(extnAttr);
  if (attrFrmt == "TXT") attrFrmt = "CSV";
  return true;
}

template <class D>
bool OpenTBX(D* drv, void* thmHandle, const DString& thmFrmt, const NVXMoniker& attr, DString& attrFrmt,
             const char* attrDrvrId, void*& attrHandle, TBXDrvr*& attrDrvr, DString* errMsg) {
  if (attrFrmt.IsEmpty() && drv) attrFrmt = drv->GetCmptTBXFormat(nullptr);
  attrFrmt.MakeUpper();
  TBXDrvrMngr* mngr = TBXDrvrMngr::Instance();
  attrDrvr = mngr->GetDrvr(attrDrvrId ? attrDrvrId : "");
  if (!attrDrvr) attrDrvr = mngr->GetCmptDrvr(attrFrmt, drv, 0);
  if (!attrDrvr) {
    if (errMsg)
      errMsg->Format("Could not find driver with ID '%s' or format ID '%s'", attrDrvrId ? attrDrvrId : "",
                     attrFrmt.GetStr());
    return false;
  }
  if (attrFrmt == thmFrmt && DIOPlugin::IsSameDll(attrDrvr, drv)) {
    attrHandle = thmHandle;
    return true;
  }
  errno = 0;
  attrHandle = attrDrvr->OpenFile(attr, "-nolock");
  if (attrHandle) return true;
  int code = errno;
  if (errMsg)
    errMsg->Format("Could not open '%s' (errorcode: %d, %u%s)", attr.GetMoniker().GetStr(), code, 0u,
                   code == EINVAL || code == ENOENT ? ", reschedule" : "");
  return false;
}
} // namespace

ThmLayer::ThmLayer(const char* name, const DataTmpl* tmpl)
    : Layer(name, tmpl ? tmpl : DataSchm::Instance()->FindFrstDataTmpl(VyrStore::eThmLayer, nullptr)), sIdCol("ID") {}

DString ThmLayer::GetAttrFilePath() const { return Wksp::ResolveInputPath(sAttrPath, false); }

void ThmLayer::SetAttrAlias(const char* column, const char* alias) {
  mAliases[DString(column ? column : "")] = DString(alias ? alias : "");
}

const DString& ThmLayer::GetAttrAlias(const char* column) const {
  static const DString empty;
  auto it = mAliases.Find(column ? column : "");
  return it == mAliases.end() ? empty : it->second;
}

void ThmLayer::UpdtGeoInfo(const GeoInfo& geo) {
  if (IsVctrFile()) ChngGeoInfo().SetGeoRes(geo.GetGeoRes());
}

void ThmLayer::CopyAllButChldrn(const DataInst* src) {
  auto* other = dynamic_cast<const ThmLayer*>(src);
  if (!other) return;
  Layer::CopyAllButChldrn(src);
  iObjID = other->iObjID;
  if (other != this) {
    sAttrPath = other->sAttrPath;
    sIdCol = other->sIdCol;
  }
  iLineWidth = other->iLineWidth;
  iPointSize = other->iPointSize;
  bDiagNghb = other->bDiagNghb;
  if (other != this) mAliases = other->mAliases;
  eGeom = other->eGeom;
  if (other != this) {
    sDrvrID = other->sDrvrID;
    sAttrDrvrID = other->sAttrDrvrID;
  }
}

XMLNode* ThmLayer::ToXMLNode() const {
  XMLNode* node = Layer::ToXMLNode();
  if (!node) return nullptr;
  if (iLineWidth != 0) node->AddAttr("line-width", iLineWidth);
  if (iPointSize != 0) node->AddAttr("point-size", iPointSize);
  node->AddAttr("geom-type", static_cast<int>(eGeom));
  if (!bDiagNghb) node->AddAttr("no-diag-neighbour", 1);
  DString attrPath = GetAttrFilePath();
  if (attrPath.IsEmpty()) return node;
  XMLNode* table = node->AddChld("attr-table");
  table->AddAttr("file", attrPath.GetStr());
  table->AddAttr("id-column", sIdCol.GetStr());
  for (const auto& [column, alias] : mAliases) {
    XMLNode* entry = table->AddChld("alias");
    entry->AddAttr("column", column.GetStr());
    entry->AddAttr("name", alias.GetStr());
  }
  return node;
}

void ThmLayer::FromXMLNode(XMLNode* node) {
  if (!node) return;
  Layer::FromXMLNode(node);
  iLineWidth = node->GetAttrInt("line-width", 0);
  iPointSize = node->GetAttrInt("point-size", 0);
  eGeom = static_cast<EGeomType>(node->GetAttrInt("geom-type", 0));
  // The writer leaves the attribute out exactly when the neighbourhood is on.
  bDiagNghb = !(node->HasAttr("no-diag-neighbour") && node->GetAttrBool("no-diag-neighbour"));
  XMLNode* table = nullptr;
  XMLNode::ChldItr it(node);
  for (it.Frst(); it.Cont() && !table; it.Next())
    if (it->GetName() && strcmp(it->GetName(), "attr-table") == 0) table = it.Crnt();
  if (!table) return;
  XMLNode::ChldItr alias(table);
  for (alias.Frst(); alias.Cont(); alias.Next())
    if (alias->GetName() && strcasecmp(alias->GetName(), "alias") == 0)
      SetAttrAlias(alias->GetAttrStr("column", "ERROR"), alias->GetAttrStr("name", "ERROR"));
  sAttrPath = PrepareFilePath(table->GetAttrStr("file"));
  sIdCol = table->GetAttrStr("id-column", kIgnoreIdCol);
}

// ---- reading thematic files

GMXDrvr* ThmLayer::GetVctrDrvr(const char* path) {
  DString text(path ? path : "");
  int mark = text.Find('?');
  if (mark >= 0) text = text.Left(mark);
  return GMXDrvrMngr::Instance()->GetDrvr(GetExtn(text), GMX_ACCESS_READ);
}

bool ThmLayer::FindAttrFilePath(const NVXMoniker* thm, NVXMoniker* attr, DString* idCol) {
  if (!thm || !attr) return false;
  if (thm->IsPhysFilePath()) {
    GMXDrvr* vd = GetVctrDrvr(thm->GetMoniker());
    if (!vd) return false;
    DFile file(thm->GetMoniker());
    DString frmt = Upper(vd->GetCmptTBXFormat(Upper(file.GetPhysFileExtn())));
    if (frmt.IsEmpty()) return false;
    TBXDrvr* td = TBXDrvrMngr::Instance()->GetDrvr(frmt, 0);
    if (!td) return false;
    int index = td->GetFrmtIndx(frmt, false);
    if (index < 0) return false;
    DString pattern = td->GetFrmtExtn(index);
    if (pattern.IsEmpty()) return false;
    file.ChngFileExt(DFile(pattern).GetPhysFileExtn());
    attr->SetMoniker(file.GetMoniker());
    if (idCol) *idCol = kIgnoreIdCol;
    return true;
  }
  NVXDrvr* drvr = thm->GetDrvr();
  NVXNode* node = drvr ? thm->GetNode() : nullptr;
  if (!node) return false;
  ChldNodeItr it(drvr, node, kAttrTableKind);
  for (it.Frst(); it.Crnt(); it.Next()) {
    attr->SetMoniker(it.Crnt()->pszPath ? it.Crnt()->pszPath : "");
    if (attr->GetMoniker().IsEmpty()) continue;
    if (idCol) *idCol = kIgnoreIdCol;
    return true;
  }
  return false;
}

bool ThmLayer::CalcTBXMoniAndFrmtForThmFile(GMXDrvr* drv, const NVXMoniker& thm, DString& thmFrmt, NVXMoniker& attr,
                                            DString& attrFrmt) {
  return CalcTBXMoniAndFrmt(drv, thm, thmFrmt, attr, attrFrmt);
}

bool ThmLayer::CalcTBXMoniAndFrmtForThmFile(PXLDriver* drv, const NVXMoniker& thm, DString& thmFrmt, NVXMoniker& attr,
                                            DString& attrFrmt) {
  return CalcTBXMoniAndFrmt(drv, thm, thmFrmt, attr, attrFrmt);
}

bool ThmLayer::OpenTBXFile(GMXDrvr* drv, const NVXMoniker&, void* thmHandle, const DString& thmFrmt,
                           const NVXMoniker& attr, DString& attrFrmt, const char* attrDrvrId, void*& attrHandle,
                           TBXDrvr*& attrDrvr, DString* errMsg) {
  return OpenTBX(drv, thmHandle, thmFrmt, attr, attrFrmt, attrDrvrId, attrHandle, attrDrvr, errMsg);
}

bool ThmLayer::OpenTBXFile(PXLDriver* drv, const NVXMoniker&, void* thmHandle, const DString& thmFrmt,
                           const NVXMoniker& attr, DString& attrFrmt, const char* attrDrvrId, void*& attrHandle,
                           TBXDrvr*& attrDrvr, DString* errMsg) {
  return OpenTBX(drv, thmHandle, thmFrmt, attr, attrFrmt, attrDrvrId, attrHandle, attrDrvr, errMsg);
}

// Every column of the attribute table gets its alias (the column name when the table has none).
template <class D>
void ThmLayer::ReadAliases(D* drv, void* handle, const DString& resolved) {
  NVXMoniker thm{DFile(resolved)};
  NVXMoniker attr{DFile(GetAttrFilePath())};
  DString thmFrmt, attrFrmt;
  if (!thm.IsHttpPath() && !CalcTBXMoniAndFrmtForThmFile(drv, thm, thmFrmt, attr, attrFrmt)) return;
  void* table = nullptr;
  TBXDrvr* td = nullptr;
  if (!OpenTBXFile(drv, thm, handle, thmFrmt, attr, attrFrmt, sAttrDrvrID, table, td, nullptr)) return;
  CnvrTbl conversion;
  conversion.SetIDColHead(kIgnoreIdCol);
  if (conversion.LoadTBX(td, table, true, 0, nullptr)) {
    CnvrTbl::AttrItr it(&conversion);
    for (it.Frst(); it.Cont(); it.Next()) {
      const DString& column = it->GetName();
      DString alias = conversion.GetAttrAlias(column);
      SetAttrAlias(column, alias.IsEmpty() ? column.GetStr() : alias.GetStr());
    }
  }
  if (table != handle) td->CloseFile(table);
}

bool ThmLayer::ReadData(ThmLayer* layer, const DString& path, int chnl, const char* drvrId, const char* attrDrvrId,
                        DString* errMsg) {
  if (!layer) return false;
  layer->sDrvrID = drvrId ? drvrId : "";
  layer->sAttrDrvrID = attrDrvrId ? attrDrvrId : "";
  layer->SetChnlIndx(chnl);
  layer->SetFilePath(path, true);
  layer->eGeom = eGeomNone;
  layer->ClearAttrAlias();
  DString resolved = Wksp::ResolveInputPath(path, false);

  GMXDrvr* vd = nullptr;
  void* handle = nullptr;
  DError vectorError;
  if (GMXDrvrMngr::Instance()->OpenFile(NVXMoniker(DFile(resolved)), &vd, &handle, nullptr, &vectorError, drvrId) &&
      vd && handle) {
    int type = vd->GetGeomType(handle);
    if (type < eGeomPoint || type > eGeomPolygon) {
      if (errMsg) *errMsg = "Non-supported vector type";
      vd->CloseFile(handle);
      return false;
    }
    layer->eGeom = static_cast<EGeomType>(type);
    layer->sDrvrID = vd->GetDriverId();
    double box[4] = {0, 0, 0, 0};
    vd->GetGeomBBox(handle, box);
    GeoInfo& geo = layer->ChngGeoInfo();
    double res = geo.GetGeoRes();
    geo.SetGeoSrc(2);
    geo.SetGeoOff(box[0], box[1]);
    geo.SetSize(PixelsOf((box[2] - box[0]) / res), PixelsOf((box[3] - box[1]) / res));
    layer->ReadAliases(vd, handle, resolved);
    vd->CloseFile(handle);
    return true;
  }

  PXLDriverMngr* pxl = PXLDriverMngr::Instance();
  PXLDriver* pd = nullptr;
  DError rasterError;
  if (pxl->OpenFile(NVXMoniker(DFile(resolved)), &pd, &handle, nullptr, &rasterError, drvrId) && pd && handle) {
    ImgLayer temp("", nullptr);
    ImgLayer::ReadData(&temp, path, chnl, pd, handle);
    layer->SetGeoInfo(temp.GetGeoInfo());
    layer->ReadAliases(pd, handle, resolved);
    pd->CloseFile(handle, true);
    return true;
  }
  if (errMsg) *errMsg = rasterError.IsError() ? rasterError.GetErrorMsg(false) : pxl->GetErrorMsg(false);
  return false;
}
