// The node record that browsing drivers hand out, its kind bits and the handle types.
#pragma once

#include <cstdint>

// Allocated and freed by the driver that made it; the driver may keep private data behind it.
struct NVXNode {
  int32_t nStamp; // 2
  int32_t nKind;  // kind bits
  char* pszPath;  // moniker text that opens this node again
  char* pszName;  // name to show
  char* pszValue; // value of a leaf node, or null
};

// Kind bits; a search matches a node when the kinds share a bit with the mask.
enum : int32_t {
  NVX_KIND_CONTAINER = 1, // may hold child nodes
  NVX_KIND_FILE = 2,
  NVX_KIND_GROUP = 8,
  NVX_KIND_META_ITEM = 512,
  NVX_KIND_PHYS_LAYER = 1024
};

using NVXRepository = void*;
using NVXSearch = void*;
