#include "found/base/ThreadText.h"

#include <unordered_map>

std::string& ThreadText(const void* key) {
  thread_local std::unordered_map<const void*, std::string> texts;
  return texts[key];
}

void*& ThreadPtr(const void* key) {
  thread_local std::unordered_map<const void*, void*> pointers;
  return pointers[key];
}
