// Internal: the attribute record of XMLNode and the heap text helpers of the tree.
#pragma once

struct XMLAttr {
  XMLAttr* pNext = nullptr;
  char* pNs = nullptr;
  char* pName = nullptr;
  char* pValue = nullptr;
};

// A heap copy of the text (null for null), released with XMLFreeStr.
char* XMLDupStr(const char* text);
void XMLFreeStr(char*& text);
