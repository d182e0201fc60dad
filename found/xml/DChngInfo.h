// DChngInfo: who changed an object last and when, stored as two attributes of
// the object's XML element.
#pragma once

#include "found/base/DString.h"

#include <cstdint>

class XMLNode;

class DChngInfo {
public:
  DChngInfo() { SetChngd(); }
  DChngInfo(const DChngInfo&) = default;
  DChngInfo& operator=(const DChngInfo&) = default;
  ~DChngInfo() = default;

  // Stamps the record with the user of the process and the current time.
  void SetChngd() const;
  DString GetUserNameA() const { return sUserName; }
  int64_t GetChngTime() const { return tChngTime; }

  // Writes "strUserName" and "tChngTime"; a record without change information is stamped first.
  void ToXMLNode(XMLNode* element) const;
  void FromXMLNode(XMLNode* element);

private:
  // Stamping happens on writing too, so the record is mutable.
  mutable DString sUserName;
  mutable int64_t tChngTime = 0; // seconds since 1970-01-01 00:00 UTC
};
