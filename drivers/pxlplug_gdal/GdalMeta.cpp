// GDAL raster driver as a browsing driver: a raster file, its "Meta Data" group, the
// physical layers with their descriptions and the metadata items of the default domain.
#include "drivers/pxlplug_gdal/GdalDriver.h"

#include "dataif/nvx/NVXTypes.h"

#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>

#include <cstdlib>
#include <cstring>

namespace {

struct GdalMetaNode {
  NVXNode node; // first: the caller sees an NVXNode
  std::string sFile;
  std::string sFolder;
  char** papszMeta = nullptr;
  int iMetaPos = 0;
  int iLayer = 0;
  std::vector<std::string> vLayers;
};

char* Dup(const std::string& text) { return strdup(text.c_str()); }

void ClearTexts(NVXNode& node) {
  std::free(node.pszPath);
  std::free(node.pszName);
  std::free(node.pszValue);
  node.pszPath = node.pszName = node.pszValue = nullptr;
}

GdalMetaNode* NewNode(const std::string& file, int kind) {
  auto* n = new GdalMetaNode;
  n->node.nStamp = 2;
  n->node.nKind = kind;
  n->node.pszPath = n->node.pszName = n->node.pszValue = nullptr;
  n->sFile = file;
  size_t slash = file.find_last_of("/\\");
  n->sFolder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
  if (kind == NVX_KIND_FILE) {
    n->node.pszPath = Dup(file);
    n->node.pszName = Dup("Raster File");
  } else if (kind == NVX_KIND_GROUP) {
    n->node.pszPath = Dup(file + "?/MetaData");
    n->node.pszName = Dup("Meta Data");
  }
  return n;
}

void FreeNode(GdalMetaNode* n) {
  ClearTexts(n->node);
  CSLDestroy(n->papszMeta);
  delete n;
}

bool CanOpen(const std::string& file) {
  void* handle = PXL_DRIVER_Open(file.c_str(), "");
  if (!handle) return false;
  PXL_DRIVER_Close(handle);
  return true;
}

GdalMetaNode* Meta(NVXNode* node) { return reinterpret_cast<GdalMetaNode*>(node); }

} // namespace

GDAL_EXPORT const char* NVX_DRVR_GetFormatID(int index) { return index == 0 ? "GDAL_MD" : nullptr; }
GDAL_EXPORT const char* NVX_DRVR_GetFormatName(int index) {
  return index == 0 ? "GDAL compatible Meta Data Files" : nullptr;
}
GDAL_EXPORT const char* NVX_DRVR_GetFormatExtn(int index) { return index == 0 ? "*.*" : nullptr; }

GDAL_EXPORT bool NVX_DRVR_Init(const char*) {
  CPLSetErrorHandler(CPLQuietErrorHandler);
  GDALAllRegister();
  return true;
}

GDAL_EXPORT void NVX_DRVR_CleanUp() {}

GDAL_EXPORT bool NVX_DRVR_CanReadPath(const char*) { return false; }

GDAL_EXPORT NVXNode* NVX_DRVR_OpenParentNode(NVXNode*) { return nullptr; }

GDAL_EXPORT NVXNode* NVX_DRVR_OpenNode(const char* path) {
  if (!path) return nullptr;
  std::string text(path);
  size_t mark = text.find('?');
  std::string file = text.substr(0, mark);
  std::string first;
  if (mark != std::string::npos) {
    std::string rest = text.substr(mark + 1);
    size_t begin = rest.find_first_not_of('/');
    if (begin != std::string::npos) first = rest.substr(begin, rest.find('/', begin) - begin);
  }
  if (!first.empty() && first != "MetaData") return nullptr;
  if (!CanOpen(file)) return nullptr;
  return &NewNode(file, first.empty() ? NVX_KIND_FILE : NVX_KIND_GROUP)->node;
}

GDAL_EXPORT bool NVX_DRVR_GetNextNode(NVXNode* node) {
  if (!node) return false;
  GdalMetaNode* n = Meta(node);
  if (node->nKind != NVX_KIND_PHYS_LAYER && node->nKind != NVX_KIND_META_ITEM) return false;
  ClearTexts(*node);
  if (node->nKind == NVX_KIND_PHYS_LAYER) {
    if (n->iLayer < static_cast<int>(n->vLayers.size())) {
      std::string name = "Physical Layer " + std::to_string(n->iLayer + 1);
      node->pszPath = Dup(n->sFile + "?/MetaData/" + name);
      node->pszName = Dup(name);
      node->pszValue = Dup(n->vLayers[n->iLayer]);
      ++n->iLayer;
      return true;
    }
    node->nKind = NVX_KIND_META_ITEM;
  }
  if (!n->papszMeta || !n->papszMeta[n->iMetaPos]) return false;
  char* key = nullptr;
  const char* value = CPLParseNameValue(n->papszMeta[n->iMetaPos], &key);
  std::string name = key ? key : n->papszMeta[n->iMetaPos];
  CPLFree(key);
  node->pszPath = Dup(n->sFile + "?/MetaData/" + name);
  node->pszName = Dup(name);
  node->pszValue = Dup(value ? value : "");
  ++n->iMetaPos;
  return true;
}

GDAL_EXPORT NVXNode* NVX_DRVR_OpenChildNode(NVXNode* node, int32_t mask) {
  if (!node) return nullptr;
  GdalMetaNode* parent = Meta(node);
  if (node->nKind == NVX_KIND_FILE)
    return (mask & NVX_KIND_GROUP) ? &NewNode(parent->sFile, NVX_KIND_GROUP)->node : nullptr;
  if (node->nKind != NVX_KIND_GROUP) return nullptr;

  auto* rec = static_cast<GdalFileRec*>(PXL_DRIVER_Open(parent->sFile.c_str(), ""));
  if (!rec) return nullptr;
  GdalMetaNode* child = NewNode(parent->sFile, NVX_KIND_META_ITEM);
  if (mask & NVX_KIND_META_ITEM) child->papszMeta = CSLDuplicate(GDALGetMetadata(rec->hDS, nullptr));
  if (mask & NVX_KIND_PHYS_LAYER) {
    int bands = GDALGetRasterCount(rec->hDS);
    for (int b = 1; b <= bands; ++b) {
      const char* text = GDALGetDescription(GDALGetRasterBand(rec->hDS, b));
      child->vLayers.push_back(text ? text : "");
    }
    child->node.nKind = NVX_KIND_PHYS_LAYER;
  }
  PXL_DRIVER_Close(rec);
  if (!NVX_DRVR_GetNextNode(&child->node)) {
    FreeNode(child);
    return nullptr;
  }
  return &child->node;
}

GDAL_EXPORT NVXNode* NVX_DRVR_CloneNode(NVXNode* node) {
  if (!node) return nullptr;
  GdalMetaNode* n = Meta(node);
  auto* copy = new GdalMetaNode;
  copy->node.nStamp = node->nStamp;
  copy->node.nKind = node->nKind;
  copy->node.pszPath = node->pszPath ? strdup(node->pszPath) : nullptr;
  copy->node.pszName = node->pszName ? strdup(node->pszName) : nullptr;
  copy->node.pszValue = node->pszValue ? strdup(node->pszValue) : nullptr;
  copy->sFile = n->sFile;
  copy->sFolder = n->sFolder;
  copy->papszMeta = CSLDuplicate(n->papszMeta);
  copy->iMetaPos = n->iMetaPos;
  copy->iLayer = n->iLayer;
  copy->vLayers = n->vLayers;
  return &copy->node;
}

GDAL_EXPORT void NVX_DRVR_CloseNode(NVXNode* node) {
  if (node) FreeNode(Meta(node));
}

GDAL_EXPORT const char* NVX_DRVR_GetAttrString(const char* name, NVXNode* node) {
  if (!name) return nullptr;
  if (std::strcmp(name, "NVX_Drvr_Info") == 0) return "VYR GDAL meta data driver v1.2";
  if (std::strcmp(name, "NVX_Node_Drvr_ID") == 0) return "GDAL_MD";
  if (std::strcmp(name, "NVX_Path_On_Disk") == 0 && node) return Meta(node)->sFolder.c_str();
  return nullptr;
}
