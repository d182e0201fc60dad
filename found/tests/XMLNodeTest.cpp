// XMLNode: written form, reading, editing, attributes, paths, iterators, encryption.
#include "found/crypt/DEncryption.h"
#include "testsupport/MsgCapture.h"
#include "found/xml/XMLNode.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <sstream>
#include <string>

namespace {

std::string Indented(const XMLNode& node) {
  std::ostringstream out;
  EXPECT_TRUE(node.Save(out, true));
  return out.str();
}

void SetTestKey(DKeyInfo& key) {
  unsigned char k[16], iv[16];
  for (int i = 0; i < 16; ++i) {
    k[i] = static_cast<unsigned char>(0x30 + i);
    iv[i] = static_cast<unsigned char>(0xA0 + i);
  }
  key.SetKey(k);
  key.SetIV(iv);
}

} // namespace

TEST(XMLNode, WriterOutputIsByteExact) {
  XMLNode root("root");
  root.AddAttr("a", "<\"\t>&");
  XMLNode* item = root.AddChld("item");
  item->SetText("x<y & z\nw\t\"q\">\r");
  XMLNode* group = root.AddChld("group");
  group->AddChld("empty");
  group->AddAttr("n", 3);

  EXPECT_EQ(Indented(root),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<root a=\"&lt;&quot;&#x9;>&amp;\">\n"
            "\t<item>x&lt;y &amp; z&#xA;w\t\"q\"&gt;&#xD;</item>\n"
            "\t<group n=\"3\">\n"
            "\t\t<empty></empty>\n"
            "\t</group>\n"
            "</root>");
  EXPECT_STREQ(root.Save(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<root a=\"&lt;&quot;&#x9;>&amp;\"><item>x&lt;y &amp; z&#xA;w\t\"q\"&gt;&#xD;</item>"
               "<group n=\"3\"><empty></empty></group></root>");

  // Indentation stops at nine tabs.
  XMLNode deep("d0");
  XMLNode* n = &deep;
  for (int i = 1; i <= 11; ++i) n = n->AddChld(DString::Printf("d%d", i).GetStr());
  std::string text = Indented(deep);
  EXPECT_NE(text.find("\n\t\t\t\t\t\t\t\t\t<d11>"), std::string::npos);
  EXPECT_EQ(text.find("\t\t\t\t\t\t\t\t\t\t"), std::string::npos);
}

TEST(XMLNode, TextsSurviveSaveAndLoad) {
  XMLNode root("root");
  root.AddAttr("name", "caf\xC3\xA9 \t<\"&>\n\r end");
  XMLNode* item = root.AddChld("item");
  item->SetText("< &a caf\xC3\xA9\n\ttab\r\n \xE2\x82\xAC \xF0\x9F\x98\x80 ");
  root.AddChld("blank")->SetText("  ");

  DString saved = root.Save();
  EXPECT_NE(saved.Find("caf&#233;"), -1) << saved.GetStr();
  EXPECT_NE(saved.Find("&#8364;"), -1);
  EXPECT_NE(saved.Find("&#128512;"), -1);
  for (int i = 0; i < saved.GetLength(); ++i) ASSERT_LT(static_cast<unsigned char>(saved.GetAt(i)), 128);

  for (bool indent : {false, true}) {
    std::ostringstream out;
    ASSERT_TRUE(root.Save(out, indent));
    std::istringstream in(out.str());
    XMLNode back;
    ASSERT_TRUE(back.Load(in)) << out.str();
    EXPECT_STREQ(back.GetAttrVal("name"), root.GetAttrVal("name"));
    EXPECT_STREQ(back.GetChldNode("item", false)->GetText(), item->GetText());
    EXPECT_STREQ(back.GetChldNode("blank", false)->GetText(), "  ");
    EXPECT_EQ(back.GetText(), nullptr) << "indentation is no text";
    EXPECT_EQ(back.Save(), saved);
  }

  // A stray byte that is no UTF-8 is written as its Latin-1 character; controls
  // that XML cannot carry are left out, so the document stays readable.
  XMLNode odd("odd");
  odd.SetText("a\xE9" "b\x01" "c");
  odd.AddAttr("v", "\x02x");
  EXPECT_STREQ(odd.Save(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<odd v=\"x\">a&#233;bc</odd>");
  XMLNode back;
  ASSERT_TRUE(back.Load(odd.Save(), nullptr));
  EXPECT_STREQ(back.GetText(), "a\xC3\xA9" "bc");

  // Blanks in the text of an element with children are written as references:
  // the reader drops literal white space between child elements.
  for (const char* text : {"  ", "\t", "a\n ", " \r\nb"}) {
    XMLNode mixed("m");
    mixed.SetText(text);
    mixed.AddChld("c")->SetText(" ");
    for (bool indent : {false, true}) {
      std::ostringstream out;
      ASSERT_TRUE(mixed.Save(out, indent));
      std::istringstream in(out.str());
      XMLNode read;
      ASSERT_TRUE(read.Load(in)) << out.str();
      EXPECT_STREQ(read.GetText(), text) << out.str();
      EXPECT_STREQ(read.GetChldNode("c", false)->GetText(), " ") << out.str();
    }
  }
  XMLNode mixed("m");
  mixed.SetText("a b\t");
  mixed.AddChld("c");
  EXPECT_STREQ(mixed.Save(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<m>a&#x20;b&#x9;<c></c></m>");
}

TEST(XMLNode, SafeTextIsEscapedTwiceAndComesBack) {
  XMLNode node("n");
  node.SetSafeText("a<b & 'c' \"d\">");
  EXPECT_STREQ(node.GetText(), "a&lt;b &amp; &apos;c&apos; &quot;d&quot;&gt;");
  XMLNode back;
  ASSERT_TRUE(back.Load(node.Save(), nullptr));
  EXPECT_STREQ(back.GetText(), node.GetText());
  EXPECT_STREQ(back.GetSafeText(), "a<b & 'c' \"d\">");
  node.SetSafeText(nullptr);
  EXPECT_STREQ(node.GetText(), "");
}

TEST(XMLNode, ReaderDropsPrefixesAndWhiteSpaceBetweenChildren) {
  const char* doc =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<!-- comment -->\r\n"
      "<p:root xmlns:p=\"urn:p\" xmlns=\"urn:d\" p:a=\"1\" xml:lang=\"en\" b=\"&#233;\">\r\n"
      "  <child>  text &amp; <![CDATA[<raw>]]></child>\r\n"
      "  <p:other/>\r\n"
      "</p:root>\r\n"
      "trailing junk";
  XMLNode root;
  ASSERT_TRUE(root.Load(doc, nullptr));
  EXPECT_STREQ(root.GetName(), "root");
  EXPECT_STREQ(root.GetNamespace(), "urn:p");
  EXPECT_TRUE(root.HasAttr("a"));
  EXPECT_TRUE(root.HasAttr("xml:lang"));
  EXPECT_TRUE(root.HasAttr("xmlns:p"));
  EXPECT_STREQ(root.GetAttrVal("b"), "\xC3\xA9");
  EXPECT_EQ(root.GetText(), nullptr);
  ASSERT_EQ(root.GetChldCount(), 2);
  EXPECT_STREQ(root.GetChldAt(0)->GetText(), "  text & <raw>");
  EXPECT_STREQ(root.GetChldAt(0)->GetNamespace(), "urn:d");
  EXPECT_STREQ(root.GetChldAt(1)->GetName(), "other");
  EXPECT_EQ(root.GetChldAt(1)->GetText(), nullptr);
  EXPECT_EQ(root.GetChldAt(0)->GetPrnt(), &root);

  // Written back, the namespaces are declared so that the document reads the same.
  XMLNode again;
  ASSERT_TRUE(again.Load(root.Save(), nullptr)) << root.Save().GetStr();
  EXPECT_STREQ(again.GetNamespace(), "urn:p");
  EXPECT_STREQ(again.GetChldAt(0)->GetNamespace(), "urn:d");
  EXPECT_STREQ(again.GetChldAt(1)->GetNamespace(), "urn:p");

  // A text with a referenced line break next to a child keeps it.
  ASSERT_TRUE(again.Load("<a>&#xA;<b></b>\n</a>", nullptr));
  EXPECT_STREQ(again.GetText(), "\n");

  // Names with a colon that are no "prefix:local" keep their colons and read back the same.
  XMLNode odd;
  ASSERT_TRUE(odd.Load("<a string::=\"x\" :=\"y\" p:q:r=\"z\"><b:/></a>", nullptr));
  EXPECT_STREQ(odd.GetAttrVal("string::"), "x");
  EXPECT_STREQ(odd.GetAttrVal(":"), "y");
  EXPECT_STREQ(odd.GetAttrVal("p:q:r"), "z");
  EXPECT_STREQ(odd.GetChldAt(0)->GetName(), "b:");
  DString saved = odd.Save();
  ASSERT_TRUE(again.Load(saved, nullptr)) << saved.GetStr();
  EXPECT_EQ(again.Save(), saved);

  // An undeclared prefix keeps the whole name, so the element never gets two
  // attributes of one name once written.
  XMLNode twin;
  ASSERT_TRUE(twin.Load("<k integer=\"-3\" u:integer=\"7\"/>", nullptr));
  EXPECT_STREQ(twin.GetAttrVal("u:integer"), "7");
  saved = twin.Save();
  ASSERT_TRUE(again.Load(saved, nullptr)) << saved.GetStr();
  EXPECT_EQ(again.Save(), saved);
}

TEST(XMLNode, BrokenDocumentsFail) {
  const char* bad[] = {"", "<a>", "<a></b>", "no xml", "<a x=\"1\" x=\"2\"></a>", "<a>&#1;</a>",
                       "<a xmlns:p=\"urn:p\" xmlns:q=\"urn:p\" p:n=\"1\" q:n=\"2\"/>"};
  for (const char* text : bad) {
    XMLNode node;
    EXPECT_FALSE(node.Load(text, nullptr)) << text;
    EXPECT_EQ(XMLNode::Create(text, nullptr), nullptr);
  }
  XMLNode node;
  EXPECT_FALSE(node.Load(static_cast<const char*>(nullptr), nullptr));

  // External entities are never read.
  if (node.Load("<!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/passwd\">]><a>&e;</a>", nullptr)) {
    EXPECT_EQ(node.GetText(), nullptr);
  }

  // Nesting deeper than the tree handles is refused, not a crash.
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<a>";
  for (int i = 0; i < 20000; ++i) deep += "</a>";
  EXPECT_FALSE(node.Load(deep.c_str(), nullptr));

  // Names that cannot be written make the save fail.
  XMLNode root("root");
  root.AddChld("two words");
  DString out("old");
  EXPECT_FALSE(root.Save(&out));
  EXPECT_STREQ(out, "old");
  XMLNode nameless;
  EXPECT_FALSE(nameless.Save(&out));
}

TEST(XMLNode, LoadByNameAndPath) {
  const char* doc = "<cfg><a><b id=\"1\"><target v=\"x\"><leaf></leaf></target></b></a><target v=\"y\"></target></cfg>";
  XMLNode node;
  ASSERT_TRUE(node.Load(doc, "cfg"));
  EXPECT_STREQ(node.GetName(), "cfg");
  ASSERT_TRUE(node.Load(doc, "target"));
  EXPECT_STREQ(node.GetAttrVal("v"), "y") << "direct children first";
  EXPECT_EQ(node.GetPrnt(), nullptr);
  ASSERT_TRUE(node.Load(doc, "b"));
  EXPECT_STREQ(node.GetName(), "b");
  EXPECT_EQ(node.GetChldAt(0)->GetPrnt(), &node);
  EXPECT_FALSE(node.Load(doc, "missing"));

  std::istringstream in(doc);
  ASSERT_TRUE(node.LoadPath(in, "cfg/a/b/target"));
  EXPECT_STREQ(node.GetAttrVal("v"), "x");
  std::istringstream in2(doc);
  EXPECT_FALSE(node.LoadPath(in2, ""));

  XMLNode* created = XMLNode::Create(doc, "leaf");
  ASSERT_NE(created, nullptr);
  EXPECT_STREQ(created->GetName(), "leaf");
  delete created;
}

TEST(XMLNode, PathLookup) {
  XMLNode r("r");
  XMLNode* k1 = r.AddChld("k");
  XMLNode* k2 = r.AddChld("k");
  XMLNode* deep = k2->AddChld("x");
  EXPECT_EQ(XMLNode::GetPath("r/k", &r), k1);
  EXPECT_EQ(XMLNode::GetPath("r//k/", &r), k1);
  EXPECT_EQ(XMLNode::GetPath("r/k/x", &r), deep) << "moves on to the next sibling of the same name";
  EXPECT_EQ(XMLNode::GetPath("*/*/x", &r), deep);
  EXPECT_EQ(XMLNode::GetPath("*", &r), &r);
  EXPECT_EQ(XMLNode::GetPath("r", &r), &r);
  EXPECT_EQ(XMLNode::GetPath("q/k", &r), nullptr);
  EXPECT_EQ(XMLNode::GetPath("/k", &r), nullptr);
  EXPECT_EQ(XMLNode::GetPath(nullptr, &r), nullptr);
  EXPECT_EQ(XMLNode::GetPath("k/x", &r, false), deep);
  EXPECT_EQ(XMLNode::GetPath("", &r, false), &r);
  XMLNode nameless;
  XMLNode* c = nameless.AddChld("c");
  EXPECT_EQ(XMLNode::GetPath("/c", &nameless), c);
}

TEST(XMLNode, ChildEditing) {
  XMLNode root("root");
  XMLNode orphan;
  EXPECT_EQ(root.AddChld(&orphan), nullptr) << "a node without a name is refused";
  EXPECT_EQ(root.AddChld(static_cast<XMLNode*>(nullptr)), nullptr);
  XMLNode* a = root.AddChld("a");
  XMLNode* b = root.AddChld(new XMLNode("b"));
  XMLNode* first = root.PrependChld(new XMLNode("first"));
  EXPECT_EQ(root.GetChldCount(), 3);
  EXPECT_EQ(root.GetChldAt(0), first);
  EXPECT_EQ(root.GetChldAt(2), b);
  EXPECT_EQ(root.GetChldAt(3), nullptr);
  EXPECT_EQ(root.GetChldAt(-1), nullptr);
  EXPECT_EQ(b->GetPrnt(), &root);
  XMLNode* inner = a->AddChld("b");
  EXPECT_EQ(root.GetChldNode("b", false), b);
  root.DelChld(b);
  EXPECT_EQ(root.GetChldNode("b", false), nullptr);
  EXPECT_EQ(root.GetChldNode("b", true), inner);
  root.DelChld(&orphan); // not a child: nothing
  EXPECT_EQ(root.GetChldCount(), 2);

  // Appending after the last child was removed in each of the ways.
  XMLNode list("list");
  list.PrependChld(new XMLNode("p"));
  list.AddChld("q");
  list.DelChld(list.GetChldAt(1));
  list.AddChld("r");
  XMLNode::ChldItr last(&list);
  for (last.Frst(); last.Cont() && last.Crnt() != list.GetChldAt(1); last.Next()) {
  }
  XMLNode* detached = last;
  last.Rmv();
  delete detached;
  list.AddChld("s");
  XMLNode* taken = XMLNode::Create("<x><a></a><b></b></x>", "b");
  taken->AddChld("t");
  EXPECT_STREQ(list.Save(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<list><p></p><s></s></list>");
  EXPECT_EQ(taken->GetChldCount(), 1);
  delete taken;
  list.RmvAllChld();
  list.AddChld("u");
  EXPECT_EQ(list.GetChldCount(), 1);

  XMLNode copy(root);
  root.RmvAllChld();
  EXPECT_EQ(root.GetChldCount(), 0);
  ASSERT_EQ(copy.GetChldCount(), 2);
  EXPECT_EQ(copy.GetChldAt(1)->GetChldAt(0)->GetPrnt(), copy.GetChldAt(1));

  // Copying a node's own descendant into it, and a node into its descendant.
  XMLNode other(copy);
  copy = *copy.GetChldAt(1);
  EXPECT_STREQ(copy.GetName(), "a");
  EXPECT_STREQ(copy.GetChldAt(0)->GetName(), "b");
  XMLNode* leaf = other.GetChldAt(1)->GetChldAt(0);
  leaf->Copy(&other);
  EXPECT_STREQ(leaf->GetName(), "root");
  EXPECT_EQ(leaf->GetPrnt(), other.GetChldAt(1)) << "the links stay";
  EXPECT_STREQ(leaf->GetChldAt(1)->GetChldAt(0)->GetName(), "b");
}

TEST(XMLNode, ChildIteratorRemoves) {
  XMLNode root("root");
  for (const char* n : {"a", "b", "c", "d"}) root.AddChld(n);
  XMLNode::ChldItr it(&root);
  EXPECT_FALSE(it.Cont());
  it.Frst();
  XMLNode* removed = it.Crnt();
  it.Rmv();
  it.Next();
  ASSERT_TRUE(it.Cont());
  EXPECT_STREQ(it->GetName(), "b");
  EXPECT_EQ(removed->GetPrnt(), nullptr);
  delete removed;

  // Removing every other child in one loop.
  std::string seen;
  for (it.Frst(); it.Cont(); it.Next()) {
    seen += it->GetName();
    if (seen.size() % 2 == 1) {
      XMLNode* n = it;
      it.Rmv();
      delete n;
    }
  }
  EXPECT_EQ(seen, "bcd");
  ASSERT_EQ(root.GetChldCount(), 1);
  EXPECT_STREQ(root.GetChldAt(0)->GetName(), "c");
}

TEST(XMLNode, AttributesAreTyped) {
  XMLNode n("n");
  n.AddAttr("s", "one");
  n.AddAttr("i", -12);
  n.AddAttr("u", 4000000000u);
  n.AddAttr("l", 1234567890123LL);
  n.AddAttr("t", true);
  n.AddAttr("f", false);
  n.AddAttr("s", "two");
  XMLNode::AttrItr it(&n);
  std::string names;
  for (it.Frst(); it.Cont(); it.Next()) names += it.GetAttrName().GetStr();
  EXPECT_EQ(names, "siultf") << "a rewritten attribute keeps its place";
  EXPECT_STREQ(n.GetAttrStr("s"), "two");
  EXPECT_STREQ(n.GetAttrVal("t"), "1");
  EXPECT_EQ(n.GetAttrInt("i"), -12);
  EXPECT_EQ(n.GetAttrUnt("u"), 4000000000u);
  EXPECT_EQ(n.GetAttrI64("l"), 1234567890123LL);
  EXPECT_EQ(n.GetAttrInt("missing"), 0);
  EXPECT_EQ(n.GetAttrInt("missing", 7), 7);
  EXPECT_TRUE(std::isinf(n.GetAttrDbl("missing")));
  EXPECT_EQ(n.GetAttrDbl("missing", 2.5), 2.5);
  EXPECT_STREQ(n.GetAttrStr("missing", "dflt"), "dflt");
  EXPECT_STREQ(n.GetAttrStr("missing"), "");

  n.AddAttr("e", "a&amp;lt;b");
  EXPECT_STREQ(n.GetAttrStr("e"), "a&lt;b") << "entities are replaced once";
  EXPECT_STREQ(n.GetAttrStr("e", "x"), "a&lt;b");

  struct Case {
    const char* value;
    bool result;
  } cases[] = {{"TRUE", true}, {"true", true}, {"1", true}, {"False", false}, {"0", false},
               {"yes", false}, {"2", false}, {"", false}};
  for (const auto& c : cases) {
    n.AddAttr("b", c.value);
    EXPECT_EQ(n.GetAttrBool("b"), c.result) << c.value;
  }
  n.AddAttr("b", static_cast<const char*>(nullptr));
  EXPECT_FALSE(n.GetAttrBool("b", true)) << "an attribute without value";
  EXPECT_TRUE(n.GetAttrBool("missing", true));
}

TEST(XMLNode, DoublesUseTheFewestDigits) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{1.0, "1."},
               {0.5, "0.5"},
               {0.0009765625, "9.765625e-004"},
               {0.0, "0."},
               {-2.25, "-2.25"},
               {0.1, "0.1"},
               {0.05, "5.e-002"},
               {123456.789, "123456.789"},
               {1e20, "100000000000000000000."},
               {1e38, "1.e+038"},
               {1.7976931348623157e308, "1.7976931348623157e+308"},
               {4.9406564584124654e-324, "5.e-324"},
               {HUGE_VAL, "inf"}};
  XMLNode n("n");
  for (const auto& c : cases) {
    n.AddAttr("d", c.value);
    EXPECT_STREQ(n.GetAttrVal("d"), c.text);
    EXPECT_EQ(n.GetAttrDbl("d"), c.value) << c.text;
  }
  for (double v : {1.0 / 3.0, 2.0 / 3.0e-7, 6.02214076e23, -1e-5, 3.0e37, 9.99e37})
    EXPECT_EQ(XMLNode::ParseDouble(XMLNode::FormatDouble(v)), v) << XMLNode::FormatDouble(v).GetStr();

  // Numbers are read in the C locale whatever the process's locale is.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    EXPECT_EQ(XMLNode::ParseDouble("0.5"), 0.5);
    EXPECT_STREQ(XMLNode::FormatDouble(0.5), "0.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
  }
}

TEST(XMLNode, EncryptAndDecryptInPlace) {
  DKeyInfo key;
  SetTestKey(key);
  XMLNode root("root");
  root.AddChld("before");
  XMLNode* secret = root.AddChld("secret");
  secret->AddAttr("pw", "p\tw\"d");
  secret->AddChld("inner")->SetText("tab\there\nline");
  root.AddChld("after");
  std::string original = secret->Save().GetStr();

  secret->Encrypt(nullptr);
  EXPECT_FALSE(secret->IsEncrypted());
  secret->Encrypt(&key);
  ASSERT_TRUE(secret->IsEncrypted());
  EXPECT_STREQ(secret->GetName(), "EncryptedData");
  ASSERT_NE(secret->GetChldNode("CipherData", false), nullptr);
  EXPECT_EQ(secret->GetPrnt(), &root);
  std::string encrypted = secret->Save().GetStr();
  secret->Encrypt(&key);
  EXPECT_EQ(secret->Save().GetStr(), encrypted) << "encrypting twice does nothing";

  // A wrong key fails and leaves the encrypted element as it was.
  DKeyInfo wrong;
  EXPECT_FALSE(secret->Decrypt(&wrong));
  EXPECT_FALSE(secret->Decrypt(nullptr));
  EXPECT_EQ(secret->Save().GetStr(), encrypted);

  // Through a file and back.
  XMLNode loaded;
  ASSERT_TRUE(loaded.Load(root.Save(), nullptr));
  ASSERT_TRUE(loaded.DecryptRcrsv(&key));
  XMLNode* back = loaded.GetChldAt(1);
  EXPECT_EQ(back->Save().GetStr(), original) << "tabs and line breaks survive";
  EXPECT_EQ(back->GetPrnt(), &loaded);
  EXPECT_STREQ(loaded.GetChldAt(2)->GetName(), "after");
  EXPECT_TRUE(back->Decrypt(&key)) << "a plain node";

  // A large element is compressed; nested encrypted elements are all decrypted.
  XMLNode big("big");
  for (int i = 0; i < 100; ++i) big.AddChld("key")->AddAttr("name", i);
  XMLNode* nested = big.AddChld("nested");
  nested->AddAttr("v", "x");
  nested->Encrypt(&key);
  std::string plainBig = big.Save().GetStr();
  big.Encrypt(&key);
  XMLNode* zip = big.GetChldNode("CipherZip", false);
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(zip->GetAttrInt("len"), static_cast<int>(plainBig.size()));
  EXPECT_STREQ(big.GetChldAt(0)->GetName(), "CipherData");
  ASSERT_TRUE(big.DecryptRcrsv(&key));
  EXPECT_STREQ(big.GetChldNode("nested", false)->GetAttrVal("v"), "x");
  EXPECT_EQ(big.GetChldCount(), 101);

  // An encrypted element without cipher data fails.
  XMLNode empty("EncryptedData");
  EXPECT_FALSE(empty.Decrypt(&key));

  // A key the cipher does not accept raises, and the node is kept.
  DKeyInfo bad(5);
  XMLNode keep("keep");
  EXPECT_ANY_THROW(keep.Encrypt(&bad));
  EXPECT_STREQ(keep.GetName(), "keep");
}

TEST(VersionIO, NewerFileVersionWarnsAndFails) {
  vyrtest::MsgCapture capture;
  VersionIO v(5);
  EXPECT_EQ(v.VCode(), 5);
  EXPECT_TRUE(v.Check());
  v.SetVFile(4);
  EXPECT_TRUE(v.Check());
  EXPECT_TRUE(capture.warnings.empty());
  v.SetVFile(6);
  EXPECT_FALSE(v.Check());
  ASSERT_EQ(capture.warnings.size(), 1u);
  EXPECT_EQ(capture.warnings[0], "File Version is newer than Application!");
  VersionIO w(1);
  w = v;
  EXPECT_EQ(w.VFile(), 6);
}
