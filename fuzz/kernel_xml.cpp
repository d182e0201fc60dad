// Engine settings read from XML: the GUI filter file ("gui_filter") and the
// brightness weights of an image layer container ("ChnlWghtBrght"). Whatever
// the document holds, the lists read back unchanged from what they write, and
// weights exist only for the container's layers.
#include "fuzz/FuzzSupport.h"

#include "found/xml/XMLNode.h"
#include "kernel/core/GUIBridge.h"
#include "kernel/core/MemMngr.h"
#include "kernel/raster/ImgChnlCntnr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

class Cntnr : public ImgChnlCntnr {
public:
  Cntnr() : ImgChnlCntnr(nullptr, &mmGetCacheMngr()) {}
  bool ChnlFromXML(XMLNode*, DString&) override { return false; }
  bool UpdateChnlXML(XMLNode*) const override { return false; }
  void UpdtScene(bool) const override {}
};

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void Filter(XMLNode* doc) {
  GUIFltr* filter = GUIFltr::Instance();
  filter->PropFltrFromXMLNode(doc);
  auto props = filter->GetPropList();
  auto tmpls = filter->GetTmplList();
  std::unique_ptr<XMLNode> written(filter->PropFltrToXMLNode());
  filter->PropFltrFromXMLNode(written.get());
  if (filter->GetPropList() != props || filter->GetTmplList() != tmpls) Fail("filter lists changed on their way back");
  GUIFltr::DeleteInstance();
}

void Weights(XMLNode* doc) {
  Cntnr cntnr;
  for (int i = 0; i < 3; ++i) cntnr.AddDummyChnl();
  cntnr.ChnlWghtBrghtFromXMLNode(doc);
  double sum = 0;
  for (int i = 0; i < 3; ++i)
    if (cntnr.GetBrghtWght(i) > 0) sum += cntnr.GetBrghtWght(i);
  double stored = cntnr.GetBrghtWghtSum();
  if (!(sum == stored || (std::isnan(sum) && std::isnan(stored)))) Fail("weight sum differs from the weights");
  if (cntnr.GetBrghtWght(3) != 0) Fail("weight beyond the layers");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = vyrfuzz::Text(data, size);
  XMLNode doc;
  if (!doc.Load(text.c_str(), nullptr)) return 0;
  Filter(&doc);
  Weights(&doc);
  return 0;
}
