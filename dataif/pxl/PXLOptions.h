// PXLOptions: the options text handed to an image-server driver, "KEY=value" items
// joined by '|'. Items composed here come first; a caller's text cannot add or
// override one of the reserved keys.
#pragma once

#include "found/base/DString.h"

class PXLOptions {
public:
  // Appends "KEY=value"; false (nothing appended) when the value holds a '|'.
  bool Add(const char* key, const char* value);
  // Appends the caller's items, without those that name a reserved key.
  void AddCallerOptions(const char* options);
  const DString& GetText() const { return sText; }
  // PXLDRIVER, NVXDRIVER, GMXDRIVER, TBXDRIVER and ATTFILE, in any letter case.
  static bool IsReservedKey(const DString& item);

private:
  DString sText;
};
