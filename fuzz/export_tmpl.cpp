// Rule-set texts read by the export template: the items a rule set exports
// (element and parameter-text forms) and the update of a template from them.
#include "fuzz/FuzzSupport.h"

#include "store/export/ExportTmpl.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ExportTmpl tmpl;
  tmpl.CreateExportItems(text.c_str());
  tmpl.UpdateExprtTmpl(text.c_str());
  ExportItem item;
  ExportTmpl::ItemFromParamStr(text.c_str(), item);
  return 0;
}
