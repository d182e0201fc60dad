// The image layer container: layers added from GeoTIFFs and fake slide files,
// the access option, missing channels and types, the GUI bridge's locate step,
// dummy, temporary and pre-processed layers, and the brightness weights.
#include "ImgCntnrTestEnv.h"

#include "dataif/pxl/PXLDriver.h"
#include "found/xml/XMLNode.h"
#include "kernel/core/GUIBridge.h"
#include "kernel/core/OptnItem.h"
#include "kernel/raster/PXLChnlExtrn.h"
#include "kernel/raster/PXLChnlIntrn.h"
#include "testsupport/StubBridge.h"

#include <memory>

using namespace imgtest;
using namespace layertest;

namespace {


std::string Body(const XMLNode& node) {
  std::string text = node.Save().GetStr();
  size_t end = text.find('\n');
  return end == std::string::npos ? text : text.substr(end + 1);
}

using ImgChnlCntnrTest = ImgCntnrTest;

TEST_F(ImgChnlCntnrTest, AMissingChannelIsRefusedWithItsNumber) {
  std::string path = sandbox / "three.tif";
  WriteTiffBands(path, 4, 3, 3, GDT_Byte, [](int b, int x, int y) { return b * 20 + y * 4 + x; });
  NVXMoniker file = Moniker(path);
  for (int channel : {5, 3, -1}) {
    EXPECT_EQ(cntnr->AddChnl(&file, channel, nullptr, "x", true, true, nullptr), nullptr);
    EXPECT_EQ(cntnr->GetErrorMsg(true), DString::Printf("Channel %d not found.", channel));
  }
  EXPECT_EQ(cntnr->GetNumChnl(), 0);
  EXPECT_EQ(cntnr->AddChnl(nullptr, 0, nullptr, "x", true, true, nullptr), nullptr);
  // The file is released: a layer of it reads as usual.
  PXLChnl* layer = cntnr->AddChnl(&file, 2, nullptr, "c", true, true, nullptr);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetFileIndx(), 2);
  EXPECT_EQ(layer->GetCntnrIndx(), 0);
  cntnr->SlctMaxSize();
  ASSERT_TRUE(cntnr->InitAccess());
  EXPECT_EQ(layer->GetScnPxlD(3, 2), 40 + 8 + 3);
}

TEST_F(ImgChnlCntnrTest, RasterDataAccessOptionChoosesInternalCopiesOrDriverReads) {
  std::string path = sandbox / "one.tif";
  WriteTiffBands(path, 4, 3, 1, GDT_Byte, [](int, int x, int y) { return y * 4 + x; });
  NVXMoniker file = Moniker(path);
  struct {
    const char* value; // null: no option registered
    bool internal;
  } cases[] = {{nullptr, false}, {"Direct", false}, {"Internal Copy", true}};
  for (auto c : cases) {
    GlblOptns::DeleteInstance();
    std::unique_ptr<OptnItemCombo> option;
    if (c.value) {
      option = std::make_unique<OptnItemCombo>("Raster data access", "Direct", "Engine", GlblOptns::Instance());
      option->ChngComboEntryList()->Add("Direct");
      option->ChngComboEntryList()->Add("Internal Copy");
      option->SetExchVal(ExchVal(c.value, OptnType::eStr));
    }
    PXLChnl* layer = cntnr->AddChnl(&file, 0, nullptr, "one", true, true, nullptr);
    ASSERT_NE(layer, nullptr) << cntnr->GetErrorMsg(true).GetStr();
    EXPECT_EQ(dynamic_cast<PXLChnlIntrn<unsigned char>*>(layer) != nullptr, c.internal) << (c.value ? c.value : "");
    EXPECT_EQ(dynamic_cast<PXLChnlExtrn<unsigned char>*>(layer) != nullptr, !c.internal)
        << (c.value ? c.value : "");
    cntnr->SlctMaxSize();
  ASSERT_TRUE(cntnr->InitAccess());
    EXPECT_EQ(layer->GetScnPxlD(1, 2), 9);
    cntnr->Reset();
  }
}

TEST_F(ImgChnlCntnrTest, SlideFilesWrapChannelsAndUnsupportedTypesAreRefused) {
  std::string slide = Slide("slide.fake", "4 4 2 3");
  NVXMoniker file = Moniker(slide);
  // Channel 4 of a slide of three channels is channel 1 (pixel x + 100 y + 10000 c).
  PXLChnl* layer = cntnr->AddChnl(&file, 4, nullptr, "s", true, true, nullptr);
  ASSERT_NE(layer, nullptr) << cntnr->GetErrorMsg(true).GetStr();
  EXPECT_EQ(layer->GetFileIndx(), 1);
  EXPECT_EQ(layer->GetDataType(), VMITypes::PXL_DT_UINT16);
  cntnr->SlctMaxSize();
  ASSERT_TRUE(cntnr->InitAccess());
  EXPECT_EQ(layer->GetScnPxlD(2, 3), 10302);

  // Other drivers take the channel as it is.
  std::string tiff = sandbox / "rgb.tif";
  WriteTiffBands(tiff, 2, 2, 3, GDT_Byte, [](int, int, int) { return 1; });
  NVXMoniker rgb = Moniker(tiff);
  EXPECT_EQ(cntnr->AddChnl(&rgb, 4, nullptr, "r", true, true, nullptr), nullptr);
  EXPECT_EQ(cntnr->GetErrorMsg(true), "Channel 4 not found.");

  std::string odd = Slide("odd.fake", "4 4 3 1");
  NVXMoniker oddFile = Moniker(odd);
  EXPECT_EQ(cntnr->AddChnl(&oddFile, 0, nullptr, "o", true, true, nullptr), nullptr);
  EXPECT_EQ(cntnr->GetErrorMsg(true), ("Layer 0 of file " + odd + "\nhas an unsupported data type.").c_str());
  EXPECT_EQ(cntnr->GetNumChnl(), 1);
}

TEST_F(ImgChnlCntnrTest, AllChannelsOfAFile) {
  std::string path = sandbox / "all.tif";
  WriteTiffBands(path, 3, 2, 3, GDT_UInt16, [](int b, int x, int) { return 1000 * b + x; });
  NVXMoniker file = Moniker(path);
  EXPECT_EQ(cntnr->AddAllChnl(&file), 3);
  ASSERT_EQ(cntnr->GetNumChnl(), 3);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(cntnr->GetRstrChnl(j)->GetFileIndx(), j);
  // Without a message device the question whether to add them again answers yes.
  EXPECT_EQ(cntnr->AddAllChnl(&file), 3);
  EXPECT_EQ(cntnr->GetNumChnl(), 6);

  std::string empty = Slide("empty.fake", "4 4 1 0");
  NVXMoniker none = Moniker(empty);
  EXPECT_EQ(cntnr->AddAllChnl(&none), 0);
  EXPECT_EQ(cntnr->GetErrorMsg(true), ("File " + empty + " containes no images").c_str());
  EXPECT_EQ(cntnr->AddAllChnl(nullptr), 0);
}

TEST_F(ImgChnlCntnrTest, AMissingFileIsLocatedThroughTheBridgeUnlessSilent) {
  std::string path = sandbox / "moved.tif";
  WriteTiffBands(path, 2, 2, 1, GDT_Byte, [](int, int x, int) { return 7 + x; });
  NVXMoniker gone = Moniker(sandbox / "gone.tif");
  {
    vyrtest::StubBridge bridge(path);
    PXLChnl* layer = cntnr->AddChnl(&gone, 0, nullptr, "m", true, true, nullptr);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(bridge.iRasterCalls, 1);
    EXPECT_EQ(bridge.pLastMngr, PXLDriverMngr::Instance());
    EXPECT_EQ(layer->GetFileInfo().GetMoniker(), path.c_str());
    EXPECT_EQ(gone.GetMoniker(), (sandbox / "gone.tif").c_str()); // the caller's moniker stays

    cntnr->SetSilentMode(true);
    EXPECT_EQ(cntnr->AddChnl(&gone, 0, nullptr, "m", true, true, nullptr), nullptr);
    EXPECT_EQ(bridge.iRasterCalls, 1);
    EXPECT_TRUE(cntnr->IsError());
    cntnr->ClearError();
  }
  // Without a bridge the open fails with the raster interface's text.
  cntnr->SetSilentMode(false);
  EXPECT_EQ(cntnr->AddChnl(&gone, 0, nullptr, "m", true, true, nullptr), nullptr);
  EXPECT_TRUE(cntnr->IsError());
  cntnr->ClearError();
}

TEST_F(ImgChnlCntnrTest, DefaultDummyAndTemporaryLayers) {
  EXPECT_EQ(cntnr->GetRstrChnl(-1), ImgChnlCntnr::GetDfltChnl());
  EXPECT_EQ(cntnr->GetRstrChnl(0), ImgChnlCntnr::GetDfltChnl());
  EXPECT_EQ(ChnlCntnr::GetDfltChnl(), ImgChnlCntnr::GetDfltChnl());

  PXLChnl* dummy = cntnr->AddDummyChnl();
  ASSERT_NE(dummy, nullptr);
  EXPECT_EQ(dummy->GetChnlDscr(), "Layer 0");
  EXPECT_EQ(dummy->GetDataType(), VMITypes::PXL_DT_INT32);
  EXPECT_NE(dynamic_cast<PXLChnlIntrn<int>*>(dummy), nullptr);
  EXPECT_EQ(cntnr->AddDummyChnl()->GetChnlDscr(), "Layer 1");
  EXPECT_EQ(cntnr->GetRstrChnl(0), dummy);
  EXPECT_EQ(cntnr->GetRstrChnl(2), ImgChnlCntnr::GetDfltChnl());
  int walked = 0;
  for (ImgChnlCntnr::PXLChnlItr it(cntnr.get()); it.Cont(); it.Next()) walked += it.Crnt() != nullptr;
  EXPECT_EQ(walked, 2);
  ImgChnlCntnr::PXLChnlItr past(cntnr.get());
  past.Last();
  past.Next();
  EXPECT_EQ(past.Crnt(), nullptr);

  // A temporary layer needs an alias, and aliases come with the maps: nothing is added.
  EXPECT_EQ(cntnr->CreateEmptyTempPXLChnl("temp", VMITypes::PXL_DT_UINT8), nullptr); // scene of size 0
  cntnr->SetSize(8, 8);
  EXPECT_EQ(cntnr->CreateEmptyTempPXLChnl("", VMITypes::PXL_DT_UINT8), nullptr);
  EXPECT_EQ(cntnr->CreateEmptyTempPXLChnl("temp", 3), nullptr);
  EXPECT_EQ(cntnr->CreateEmptyTempPXLChnl("temp", VMITypes::PXL_DT_UINT8), nullptr);
  EXPECT_EQ(cntnr->GetNumChnl(), 2);
}

TEST_F(ImgChnlCntnrTest, PreProcessedLayerIsAddedFromTheStepsFile) {
  std::string path = sandbox / "radar.tif";
  WriteTiffBands(path, 12, 9, 1, GDT_UInt16, [](int, int x, int) { return x < 6 ? 50 : 200; });
  NVXMoniker file = Moniker(path);
  ASSERT_NE(cntnr->AddChnl(&file, 0, nullptr, "radar", true, true, nullptr), nullptr);
  cntnr->SlctMaxSize();
  EXPECT_EQ(cntnr->AddPreProcChnl(0, 7, 0.5, 5), nullptr); // no such method
  PXLChnl* filtered = cntnr->AddPreProcChnl(0, 0, 0.5, 5);
  ASSERT_NE(filtered, nullptr);
  EXPECT_EQ(filtered->GetCntnrIndx(), 1);
  EXPECT_EQ(filtered->GetFileInfo().GetMoniker(), (sandbox / "radar_Despeckle_Lee_5_0.50.tif").c_str());
  cntnr->SlctMaxSize();
  ASSERT_TRUE(cntnr->InitAccess());
  EXPECT_EQ(filtered->GetScnPxlD(2, 4), 50);
  EXPECT_EQ(filtered->GetScnPxlD(0, 0), 0); // the border stays empty
}

TEST_F(ImgChnlCntnrTest, BrightnessWeightsAndTheirXml) {
  for (int i = 0; i < 3; ++i) cntnr->AddDummyChnl();
  cntnr->SetBrghtWght(0, 0.5);
  cntnr->SetBrghtWght(1, -1); // kept, but not in the sum
  cntnr->SetBrghtWght(2, 2);
  EXPECT_EQ(cntnr->GetBrghtWght(1), -1);
  EXPECT_EQ(cntnr->GetBrghtWghtSum(), 2.5);
  std::unique_ptr<XMLNode> node(cntnr->ChnlWghtBrghtToXMLNode());
  EXPECT_EQ(Body(*node), "<ChnlWghtBrght><BrghtWght val=\"0.5\" chnl=\"0\"></BrghtWght>"
                         "<BrghtWght val=\"-1.\" chnl=\"1\"></BrghtWght>"
                         "<BrghtWght val=\"2.\" chnl=\"2\"></BrghtWght></ChnlWghtBrght>");

  // Round trip through a parent element; further children are ignored.
  XMLNode parent("Map");
  XMLNode* copy = parent.AddChld(new XMLNode(*node));
  XMLNode* extra = copy->AddChld("BrghtWght");
  extra->AddAttr("val", 9.0);
  extra->AddAttr("chnl", 0);
  TestImgCntnr other(&mmGetCacheMngr());
  for (int i = 0; i < 3; ++i) other.AddDummyChnl();
  other.ChnlWghtBrghtFromXMLNode(&parent);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(other.GetBrghtWght(i), cntnr->GetBrghtWght(i)) << i;
  EXPECT_EQ(other.GetBrghtWghtSum(), 2.5);
  other.ChnlWghtBrghtFromXMLNode(nullptr);

  // Indices outside the container and children without a value change nothing.
  XMLNode odd("ChnlWghtBrght");
  XMLNode* far = odd.AddChld("BrghtWght");
  far->AddAttr("val", 4.0);
  far->AddAttr("chnl", 1000000000);
  odd.AddChld("BrghtWght")->AddAttr("chnl", 1);
  other.ChnlWghtBrghtFromXMLNode(&odd);
  EXPECT_EQ(other.GetBrghtWght(1), -1);
  EXPECT_EQ(other.GetBrghtWghtSum(), 2.5);
}

TEST_F(ImgChnlCntnrTest, RemovingLayersRemovesTheirWeights) {
  for (int i = 0; i < 5; ++i) {
    cntnr->AddDummyChnl();
    cntnr->SetBrghtWght(i, i == 0 ? -1.0 : i);
  }
  // A negative weight leaves the sum as it is when it goes.
  cntnr->RmvChnl(0, true);
  EXPECT_EQ(cntnr->GetBrghtWghtSum(), 1 + 2 + 3 + 4);
  // Indices in any order, repeated or outside, name the layers before the removal.
  DVector<int> indices;
  for (int i : {2, 0, 2, 9}) indices.Add(i);
  cntnr->RmvChnl(indices, true);
  ASSERT_EQ(cntnr->GetNumChnl(), 2);
  EXPECT_EQ(cntnr->GetBrghtWght(0), 2);
  EXPECT_EQ(cntnr->GetBrghtWght(1), 4);
  EXPECT_EQ(cntnr->GetRstrChnl(1)->GetChnlDscr(), "Layer 4");
  EXPECT_EQ(cntnr->GetBrghtWghtSum(), 6);
  cntnr->RmvChnl(7, true);
  EXPECT_EQ(cntnr->GetBrghtWghtSum(), 6);
  cntnr->Reset();
  EXPECT_EQ(cntnr->GetBrghtWghtSum(), 0);
  EXPECT_EQ(cntnr->GetBrghtWght(0), 0);
}

TEST_F(ImgChnlCntnrTest, PreparingAccessGivesDefaultWeights) {
  std::string bytes = sandbox / "bytes.tif", signedFile = sandbox / "signed.tif";
  WriteTiffBands(bytes, 3, 3, 1, GDT_Byte, [](int, int x, int) { return x; });
  WriteTiffBands(signedFile, 3, 3, 1, GDT_Int16, [](int, int x, int) { return x - 1; });
  NVXMoniker a = Moniker(bytes), b = Moniker(signedFile);
  ASSERT_NE(cntnr->AddChnl(&a, 0, nullptr, "a", true, true, nullptr), nullptr);
  ASSERT_NE(cntnr->AddChnl(&b, 0, nullptr, "b", true, true, nullptr), nullptr);
  ASSERT_NE(cntnr->AddChnl(&a, 0, nullptr, "c", true, true, nullptr), nullptr);
  cntnr->SetBrghtWght(0, 0.25); // a layer with a weight keeps it
  cntnr->SlctMaxSize();
  ASSERT_TRUE(cntnr->InitAccess());
  EXPECT_EQ(cntnr->GetBrghtWght(0), 0.25);
  EXPECT_EQ(cntnr->GetBrghtWght(1), 0.0); // values below 0
  EXPECT_EQ(cntnr->GetBrghtWght(2), 1.0);
  EXPECT_EQ(cntnr->GetBrghtWghtSum(), 1.25);
}

} // namespace
