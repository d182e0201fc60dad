// VMIObject: a value with a type identifier text, held by Object values.
#pragma once

#include "found/base/DString.h"
#include "kernel/plugin/DValue.h"

class VMIObject {
public:
  VMIObject() = default;
  VMIObject(const VMIObject& other) = default;
  VMIObject& operator=(const VMIObject& other) = default;
  ~VMIObject() = default;

  const char* GetTypeGUID() const { return sTypeGUID.GetStr(); }
  void SetTypeGUID(const char* guid) { sTypeGUID = guid ? guid : ""; }
  const DValue& GetValue() const { return vValue; }
  void SetValue(const DValue& value) { vValue = value; }

  // Same type identifier (a missing one counts as empty) and equal values.
  bool operator==(const VMIObject& other) const;
  bool operator!=(const VMIObject& other) const { return !(*this == other); }

private:
  DString sTypeGUID;
  DValue vValue;
};
