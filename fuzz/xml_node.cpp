// XML documents: XMLNode loading from text and from a file, path selection,
// and the enciphered form. What was read must save and read back unchanged.
#include "fuzz/FuzzSupport.h"

#include "found/crypt/DEncryption.h"
#include "found/file/DFile.h"
#include "found/xml/XMLNode.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// A document that was read saves, and what it saved reads back into the same text.
void CheckRoundTrip(const XMLNode& node) {
  DString saved;
  if (!node.Save(&saved)) return; // names the writer refuses
  XMLNode back;
  if (!back.Load(saved.GetStr(), nullptr)) {
    std::fprintf(stderr, "saved document does not read back:\n%s\n", saved.GetStr());
    std::abort();
  }
  DString again;
  if (!back.Save(&again) || again != saved) {
    std::fprintf(stderr, "document changed on its way back:\n%s\n%s\n", saved.GetStr(), again.GetStr());
    std::abort();
  }
}

void FromText(const std::string& text) {
  XMLNode node;
  if (node.Load(text.c_str(), nullptr)) CheckRoundTrip(node);
  std::unique_ptr<XMLNode> named(XMLNode::Create(text.c_str(), "key"));
}

void FromFile(const uint8_t* data, size_t size) {
  DFile file(vyrfuzz::WriteInput("doc.xml", data, size).c_str());
  std::unique_ptr<XMLNode> node(XMLNode::Create(&file, nullptr));
  if (node) CheckRoundTrip(*node);
  std::unique_ptr<XMLNode> path(XMLNode::Open(&file, "profile/general"));
}

// The bytes as the plain text of an enciphered element, compressed or not, and
// as a document whose enciphered elements are deciphered in place.
void Enciphered(const std::string& text, bool zip) {
  DKeyInfo key;
  unsigned char bytes[16];
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
  key.SetKey(bytes);
  key.SetIV(bytes);

  XMLNode doc;
  if (doc.Load(text.c_str(), nullptr)) doc.DecryptRcrsv(&key);

  DString hex;
  int zipLen = 0;
  DEncryption().Encrypt(text.c_str(), &key, &hex, zip ? &zipLen : nullptr);
  XMLNode wrapped(XMLNode::GetEncryptTagName());
  XMLNode* cipher = wrapped.AddChld(XMLNode::GetCipherTagName());
  if (zipLen != 0) {
    XMLNode* packed = wrapped.AddChld("CipherZip");
    packed->AddAttr("len", zipLen);
    packed->SetText(hex.GetStr());
  } else {
    cipher->SetText(hex.GetStr());
  }
  if (wrapped.Decrypt(&key)) CheckRoundTrip(wrapped);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrfuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte chooses the way in; the rest is the outside input.
  int mode = data[0] % 4;
  std::string text = vyrfuzz::Text(data + 1, size - 1);
  switch (mode) {
  case 0: FromText(text); break;
  case 1: FromFile(data + 1, size - 1); break;
  default: Enciphered(text, mode == 3); break;
  }
  return 0;
}
