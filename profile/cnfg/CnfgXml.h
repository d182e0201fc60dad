// Small helpers of the configuration loader for reading its XML sections.
#pragma once

#include "found/xml/XMLNode.h"

#include <cstring>

// True when the element's name is exactly the given one.
inline bool CnfgIsNamed(const XMLNode* node, const char* name) {
  return node && node->GetName() && name && std::strcmp(node->GetName(), name) == 0;
}
