// DFileFrmt: filter entries of file formats.
#include "found/file/DFileFrmt.h"

void DFileFrmt::GetFilter(DString& filter) const {
  if (sExtn == "*.*") {
    filter += sName;
    filter += '|';
    filter += sExtn;
    filter += '|';
    return;
  }
  filter += sName;
  filter += " (";
  filter += sExtn;
  filter += ")|";
  filter += sExtn;
  filter += '|';
}
