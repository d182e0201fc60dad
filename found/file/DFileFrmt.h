// DFileFrmt: one file format (identifier, display name, extension pattern) and
// its entry in a file dialog's filter text.
#pragma once

#include "found/base/DString.h"

class DFileFrmt {
public:
  DFileFrmt(const char* id, const char* name, const char* extn)
      : sID(id ? id : ""), sName(name ? name : ""), sExtn(extn ? extn : "") {}
  DFileFrmt(const DFileFrmt&) = default;
  DFileFrmt& operator=(const DFileFrmt&) = default;
  ~DFileFrmt() = default;

  const DString& GetID() const { return sID; }
  const DString& GetName() const { return sName; }
  const DString& GetExtn() const { return sExtn; }
  void SetName(const char* name) { sName = name ? name : ""; }

  bool IsEqual(const DFileFrmt* other) const { return other && sID == other->sID; }
  bool IsEqual(const DFileFrmt& other) const { return sID == other.sID; }
  bool IsEqual(const char* id) const { return id && sID == id; }

  // Appends "name (pattern)|pattern|", or "name|*.*|" for all files. The caller
  // ends the list with one more '|'.
  void GetFilter(DString& filter) const;

private:
  DString sID;
  DString sName;
  DString sExtn;
};
