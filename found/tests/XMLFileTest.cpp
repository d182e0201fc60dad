// XMLNode files (skipping before the first tag, replacing through a temporary
// file, appending) and the XML form of DFile.
#include "found/file/DFile.h"
#include "found/xml/XMLNode.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sys/stat.h>

TEST(XMLFile, LoadSkipsWhatPrecedesTheFirstTag) {
  vyrtest::TempDir dir;
  const char* heads[] = {"\xEF\xBB\xBF", "\n\n  ", "stray text ", ""};
  for (const char* head : heads) {
    vyrtest::WriteFile(dir / "a.xml", std::string(head) + "<?xml version=\"1.0\"?>\n<doc><sub><cfg k=\"1\"></cfg></sub></doc>");
    DFile file((dir / "a.xml").c_str());
    XMLNode node;
    ASSERT_TRUE(node.Load(file, nullptr)) << head;
    EXPECT_STREQ(node.GetName(), "doc");
    ASSERT_TRUE(node.Load(file, "cfg")) << "an element two levels down";
    EXPECT_EQ(node.GetAttrInt("k"), 1);
    ASSERT_TRUE(node.LoadPath(file, "doc/sub"));
    EXPECT_STREQ(node.GetName(), "sub");
  }
  vyrtest::WriteFile(dir / "none.xml", "no tag at all");
  XMLNode node;
  EXPECT_FALSE(node.Load(DFile((dir / "none.xml").c_str()), nullptr));
  EXPECT_FALSE(node.Load(DFile((dir / "missing.xml").c_str()), nullptr));
  DFile missing((dir / "missing.xml").c_str());
  EXPECT_EQ(XMLNode::Create(&missing, nullptr), nullptr);
  EXPECT_EQ(XMLNode::Open(&missing, "doc"), nullptr);
  DFile a((dir / "a.xml").c_str());
  std::unique_ptr<XMLNode> opened(XMLNode::Open(&a, "doc/sub/cfg"));
  ASSERT_NE(opened, nullptr);
  EXPECT_STREQ(opened->GetName(), "cfg");
}

TEST(XMLFile, SaveReplacesThroughATemporaryFile) {
  vyrtest::TempDir dir;
  std::string path = dir / "out.xml";
  vyrtest::WriteFile(path, "old");
  chmod(path.c_str(), 0640);
  XMLNode root("root");
  root.AddChld("a")->SetText("x");
  DFile file(path.c_str());
  ASSERT_TRUE(root.Save(&file, false));
  const std::string once = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n\t<a>x</a>\n</root>";
  EXPECT_EQ(vyrtest::ReadFile(path), once);
  struct stat st {};
  stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file keeps its permissions";
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1) << "no temporary file is left";

  ASSERT_TRUE(root.Save(&file, true));
  std::string twice = vyrtest::ReadFile(path);
  EXPECT_EQ(twice, once + once);

  // A file that cannot be written fails and nothing is created; a failed
  // serialisation keeps the old file.
  DFile nowhere((dir / "no/such/dir.xml").c_str());
  EXPECT_FALSE(root.Save(&nowhere, false));
  root.AddChld("bad name");
  EXPECT_FALSE(root.Save(&file, false));
  EXPECT_EQ(vyrtest::ReadFile(path), twice);
  EXPECT_FALSE(root.Save(static_cast<const DFile*>(nullptr), false));
}

TEST(DFileXML, WritesAndReadsTheMoniker) {
  DFile rel("data/scene.tif");
  std::unique_ptr<XMLNode> plain(rel.ToXMLNode());
  EXPECT_STREQ(plain->Save(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DFile Moniker=\"data/scene.tif\"></DFile>");
  DFile back("x");
  back.FromXMLNode(plain.get());
  EXPECT_STREQ(back.GetMoniker(), "data/scene.tif") << "a relative path stays relative";

  XMLNode owner("owner");
  owner.AddChld(DFile("/out/a.csv").ToXMLNode("output"));
  owner.AddChld(DFile("/in/b.tif").ToXMLNode("input"));
  EXPECT_STREQ(owner.GetChldAt(0)->Save(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DFile id=\"output\" Moniker=\"/out/a.csv\"></DFile>");
  DFile in("keep");
  in.FromXMLNode(&owner, "input");
  EXPECT_STREQ(in.GetMoniker(), "/in/b.tif");
  in.FromXMLNode(&owner, "Input");
  EXPECT_STREQ(in.GetMoniker(), "/in/b.tif") << "ids compare with case; nothing matches";
  in.FromXMLNode(owner.GetChldAt(0), "output");
  EXPECT_STREQ(in.GetMoniker(), "/out/a.csv") << "the element itself";
  in.FromXMLNode(&owner);
  EXPECT_STREQ(in.GetMoniker(), "/out/a.csv") << "the first DFile child";
  in.FromXMLNode(nullptr);
  in.FromXMLNode(nullptr, "x");
  EXPECT_STREQ(in.GetMoniker(), "/out/a.csv");

  // Several matches: the last wins; a null id matches a missing one.
  XMLNode many("m");
  many.AddChld(DFile("/1").ToXMLNode("d"));
  many.AddChld(DFile("/2").ToXMLNode("d"));
  many.AddChld(DFile("/3").ToXMLNode());
  DFile f;
  f.FromXMLNode(&many, "d");
  EXPECT_STREQ(f.GetMoniker(), "/2");
  f.FromXMLNode(&many, nullptr);
  EXPECT_STREQ(f.GetMoniker(), "/3");
  XMLNode windows("DFile");
  windows.AddAttr("Moniker", "data\\in\\a.tif");
  f.FromXMLNode(&windows);
  EXPECT_STREQ(f.GetMoniker(), "data/in/a.tif") << "a path stored on Windows";
  XMLNode noMoniker("DFile");
  f.FromXMLNode(&noMoniker);
  EXPECT_STREQ(f.GetMoniker(), "");
}
