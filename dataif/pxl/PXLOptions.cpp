// PXLOptions: composing the options text of image-server opens.
#include "dataif/pxl/PXLOptions.h"

#include <cstring>

bool PXLOptions::Add(const char* key, const char* value) {
  if (value && std::strchr(value, '|')) return false;
  if (!sText.IsEmpty()) sText += '|';
  sText += key;
  sText += '=';
  if (value) sText += value;
  return true;
}

bool PXLOptions::IsReservedKey(const DString& item) {
  int eq = item.Find('=');
  DString key = eq >= 0 ? item.Left(eq) : item;
  key.Trim();
  static const char* const reserved[] = {"PXLDRIVER", "NVXDRIVER", "GMXDRIVER", "TBXDRIVER", "ATTFILE"};
  for (const char* r : reserved)
    if (key.EqualNoCase(r)) return true;
  return false;
}

void PXLOptions::AddCallerOptions(const char* options) {
  if (!options || !*options) return;
  DString kept;
  const char* start = options;
  for (;;) {
    const char* bar = std::strchr(start, '|');
    DString item;
    item.SetString(start, bar ? static_cast<int>(bar - start) : static_cast<int>(std::strlen(start)));
    if (!IsReservedKey(item)) {
      if (!kept.IsEmpty()) kept += '|';
      kept += item;
    }
    if (!bar) break;
    start = bar + 1;
  }
  if (kept.IsEmpty()) return;
  if (!sText.IsEmpty()) sText += '|';
  sText += kept;
}
