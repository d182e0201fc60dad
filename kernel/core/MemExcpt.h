// MemExcpt: thrown by the page cache, the file-backed vectors and the pools when
// memory or a temporary file cannot be had; caught at the task boundary.
#pragma once

#include "found/base/DString.h"

#include <exception>

class MemExcpt : public std::exception {
public:
  explicit MemExcpt(const DString& text) : sMsg(text) {}
  const DString& GetMessage() const { return sMsg; }
  const char* what() const noexcept override { return sMsg.GetStr(); }

private:
  DString sMsg;
};
