// ThmLayer: aliases, copying and the XML form with its "attr-table" element.
#include "store/model/ThmLayer.h"

#include "found/xml/XMLNode.h"
#include "store/model/DataSchm.h"
#include "store/workspace/Wksp.h"

#include <strings.h>

namespace {
const char kIgnoreIdCol[] = "Ignore_ID_Column";
}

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
