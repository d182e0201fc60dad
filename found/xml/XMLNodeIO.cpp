// XMLNode reading (expat), writing (the system's own writer) and element encryption.
#include "found/crypt/DEncryption.h"
#include "found/xml/XMLAttr.h"
#include "found/xml/XMLNode.h"

#include <expat.h>

#include <cstring>
#include <istream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const int kMaxIndent = 9;
// Deeper documents are refused: the tree's operations recurse over the depth.
const size_t kMaxDepth = 10000;

// Decodes one UTF-8 sequence at s (n bytes left); returns its length, 0 when invalid.
int DecodeUtf8(const unsigned char* s, size_t n, unsigned* cp) {
  unsigned c = s[0];
  int len;
  unsigned min;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    c &= 0x1F;
    min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    c &= 0x0F;
    min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    c &= 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  if (n < static_cast<size_t>(len)) return 0;
  for (int i = 1; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (s[i] & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *cp = c;
  return len;
}

// Escapes text or an attribute value; characters above 127 become decimal
// references to their code point. Control characters that XML 1.0 cannot carry
// are left out (a reference to them would make the document unreadable).
// blanks: spaces and tabs become references too (text beside child elements,
// where the reader drops literal white space).
void AppendEscaped(std::string& out, const char* text, bool attr, bool blanks = false) {
  if (!text) return;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  size_t n = std::strlen(text);
  for (size_t i = 0; i < n;) {
    unsigned char c = s[i];
    if (c < 128) {
      switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>':
        if (attr) out += '>';
        else out += "&gt;";
        break;
      case '"':
        if (attr) out += "&quot;";
        else out += '"';
        break;
      case '\t':
        if (attr || blanks) out += "&#x9;";
        else out += '\t';
        break;
      case ' ':
        if (blanks) out += "&#x20;";
        else out += ' ';
        break;
      case '\n': out += "&#xA;"; break;
      case '\r': out += "&#xD;"; break;
      default:
        if (c >= 32) out += static_cast<char>(c);
        break;
      }
      ++i;
      continue;
    }
    unsigned cp = 0;
    int len = DecodeUtf8(s + i, n - i, &cp);
    if (len == 0) {
      cp = c; // a stray byte is taken as its Latin-1 character
      len = 1;
    }
    if (cp != 0xFFFE && cp != 0xFFFF) {
      out += "&#";
      out += std::to_string(cp);
      out += ';';
    }
    i += static_cast<size_t>(len);
  }
}

bool ValidName(const char* name) {
  if (!name || !*name) return false;
  if ((*name >= '0' && *name <= '9') || *name == '-' || *name == '.') return false;
  return std::strpbrk(name, " \t\r\n<>&\"'=/!?") == nullptr;
}

} // namespace

// ---- writing ----

class XMLWriter {
public:
  XMLWriter(std::string& o, bool i) : out(o), indent(i) {}

  bool Write(const XMLNode* node, int level) {
    if (!ValidName(node->pName)) return false;
    size_t mark = scope.size();
    for (XMLAttr* a = node->pAttr; a; a = a->pNext) {
      if (!a->pName) continue;
      if (std::strcmp(a->pName, "xmlns") == 0) scope.emplace_back("", a->pValue ? a->pValue : "");
      else if (std::strncmp(a->pName, "xmlns:", 6) == 0) scope.emplace_back(a->pName + 6, a->pValue ? a->pValue : "");
    }
    std::string decl;
    std::string tag = QName(node->pName, node->pNs, true, decl);
    if (indent && level > 0) {
      out += '\n';
      out.append(level < kMaxIndent ? level : kMaxIndent, '\t');
    }
    out += '<';
    out += tag;
    out += decl;
    for (XMLAttr* a = node->pAttr; a; a = a->pNext) {
      if (!ValidName(a->pName)) return false;
      std::string attrDecl;
      std::string name = QName(a->pName, a->pNs, false, attrDecl);
      out += attrDecl;
      out += ' ';
      out += name;
      out += "=\"";
      AppendEscaped(out, a->pValue, true);
      out += '"';
    }
    out += '>';
    AppendEscaped(out, node->pText, false, node->pChld != nullptr);
    for (XMLNode* c = node->pChld; c; c = c->pNext)
      if (!Write(c, level + 1)) return false;
    if (indent && node->pChld) {
      out += '\n';
      out.append(level < kMaxIndent ? level : kMaxIndent, '\t');
    }
    out += "</";
    out += tag;
    out += '>';
    scope.resize(mark);
    return true;
  }

private:
  // The qualified name of an element or attribute of a namespace; declares a
  // prefix (into decl) when none is in scope.
  std::string QName(const char* name, const char* ns, bool element, std::string& decl) {
    if (!ns || !*ns) return name;
    for (auto it = scope.rbegin(); it != scope.rend(); ++it) {
      if (it->second != ns) continue;
      if (it->first.empty()) {
        if (element) return name;
        continue;
      }
      if (Shadowed(it)) continue;
      return it->first + ":" + name;
    }
    std::string prefix = "ns" + std::to_string(++generated);
    scope.emplace_back(prefix, ns);
    decl += " xmlns:" + prefix + "=\"";
    AppendEscaped(decl, ns, true);
    decl += '"';
    return prefix + ":" + name;
  }

  bool Shadowed(std::vector<std::pair<std::string, std::string>>::reverse_iterator it) {
    for (auto later = scope.rbegin(); later != it; ++later)
      if (later->first == it->first) return true;
    return false;
  }

  std::string& out;
  bool indent;
  int generated = 0;
  std::vector<std::pair<std::string, std::string>> scope; // prefix, namespace
};

bool XMLNode::WriteText(std::string& text, bool indent) const {
  text = kDeclaration;
  XMLWriter writer(text, indent);
  return writer.Write(this, 0);
}

bool XMLNode::Save(std::ostream& out, bool indent) const {
  std::string text;
  if (!WriteText(text, indent)) return false;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  return static_cast<bool>(out);
}

bool XMLNode::Save(DString* out) const {
  std::string text;
  if (!out || !WriteText(text, false)) return false;
  *out = text.c_str();
  return true;
}

DString XMLNode::Save() const {
  DString text;
  Save(&text);
  return text;
}

// ---- reading ----

class XMLParser {
public:
  explicit XMLParser(XMLNode* r) : root(r), parser(XML_ParserCreate(nullptr)) {
    if (!parser) return;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &XMLParser::OnStart, &XMLParser::OnEnd);
    XML_SetCharacterDataHandler(parser, &XMLParser::OnText);
  }
  ~XMLParser() {
    if (parser) XML_ParserFree(parser);
  }
  XMLParser(const XMLParser&) = delete;
  XMLParser& operator=(const XMLParser&) = delete;

  // Feeds a chunk; false when the document is complete or broken.
  bool Feed(const char* data, size_t size, bool last) {
    if (!parser || done || failed) return false;
    if (XML_Parse(parser, data, static_cast<int>(size), last) == XML_STATUS_ERROR && !done) failed = true;
    if (last && !done) failed = true;
    return !done && !failed;
  }
  bool Ok() const { return parser && done && !failed; }

private:
  struct Frame {
    XMLNode* node = nullptr;
    bool hasChld = false;
    size_t nsMark = 0;
    std::string text;
    std::string pending; // literal white space, kept only where no child element follows
  };

  // The local part of a qualified name "prefix:local"; a name that is not one
  // (":x", "a:", "a:b:c") is kept whole, so that it is written back as it was read.
  static const char* LocalName(const char* name) {
    const char* colon = std::strchr(name, ':');
    if (!colon || colon == name || !colon[1] || std::strchr(colon + 1, ':')) return name;
    return colon + 1;
  }

  // Two prefixed attributes of one local name and namespace ("p:n" and "q:n",
  // both prefixes bound to one namespace): not a namespace-well-formed element.
  bool RepeatsAttr(const XML_Char** atts) const {
    std::vector<std::pair<const char*, const char*>> seen; // local name, namespace
    for (const XML_Char** a = atts; *a; a += 2) {
      const char* local = LocalName(a[0]);
      if (local == a[0] || std::strncmp(a[0], "xml", 3) == 0) continue;
      const char* space = Namespace(a[0]);
      if (!space) continue;
      for (const auto& [name, ns] : seen)
        if (std::strcmp(name, local) == 0 && std::strcmp(ns, space) == 0) return true;
      seen.emplace_back(local, space);
    }
    return false;
  }

  const char* Namespace(const char* name) const {
    const char* local = LocalName(name);
    std::string prefix = local != name ? std::string(name, local - 1) : std::string();
    for (auto it = ns.rbegin(); it != ns.rend(); ++it)
      if (it->first == prefix) return it->second.empty() ? nullptr : it->second.c_str();
    return nullptr;
  }

  void Stop() {
    failed = true;
    XML_StopParser(parser, XML_FALSE);
  }

  static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** atts) {
    auto* self = static_cast<XMLParser*>(data);
    if (self->failed || self->done) return;
    if (self->stack.size() >= kMaxDepth) return self->Stop();
    size_t mark = self->ns.size();
    for (const XML_Char** a = atts; *a; a += 2) {
      if (std::strcmp(a[0], "xmlns") == 0) self->ns.emplace_back("", a[1]);
      else if (std::strncmp(a[0], "xmlns:", 6) == 0) self->ns.emplace_back(a[0] + 6, a[1]);
    }
    if (self->RepeatsAttr(atts)) return self->Stop();
    XMLNode* node;
    if (self->stack.empty()) {
      node = self->root;
    } else {
      Frame& parent = self->stack.back();
      node = new XMLNode;
      parent.node->LinkLast(node);
      parent.hasChld = true;
      parent.pending.clear();
    }
    node->pName = XMLDupStr(LocalName(name));
    node->pNs = XMLDupStr(self->Namespace(name));
    XMLAttr* lastAttr = nullptr;
    for (const XML_Char** a = atts; *a; a += 2) {
      auto* attr = new XMLAttr;
      const char* local = LocalName(a[0]);
      const char* space = local != a[0] ? self->Namespace(a[0]) : nullptr;
      // A prefix with no namespace in scope keeps the name whole, so that it is
      // written back as it was read.
      bool keep = std::strncmp(a[0], "xml", 3) == 0 || (local != a[0] && !space);
      attr->pName = XMLDupStr(keep ? a[0] : local);
      if (!keep) attr->pNs = XMLDupStr(space);
      attr->pValue = XMLDupStr(a[1]);
      (lastAttr ? lastAttr->pNext : node->pAttr) = attr;
      lastAttr = attr;
    }
    Frame frame;
    frame.node = node;
    frame.nsMark = mark;
    self->stack.push_back(std::move(frame));
  }

  static void XMLCALL OnEnd(void* data, const XML_Char*) {
    auto* self = static_cast<XMLParser*>(data);
    if (self->failed || self->done || self->stack.empty()) return;
    Frame& frame = self->stack.back();
    if (!frame.hasChld) frame.text += frame.pending;
    if (!frame.text.empty()) frame.node->pText = XMLDupStr(frame.text.c_str());
    self->ns.resize(frame.nsMark);
    self->stack.pop_back();
    if (self->stack.empty()) {
      // One document: what follows the root element is not read.
      self->done = true;
      XML_StopParser(self->parser, XML_FALSE);
    }
  }

  static void XMLCALL OnText(void* data, const XML_Char* s, int len) {
    auto* self = static_cast<XMLParser*>(data);
    if (self->failed || self->done || self->stack.empty() || len <= 0) return;
    Frame& frame = self->stack.back();
    bool blank = true;
    for (int i = 0; i < len && blank; ++i) blank = s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r';
    // A character reference ("&#xA;") arrives alone and spans more input than it yields.
    bool literal = XML_GetCurrentByteCount(self->parser) < 4 || len > 1;
    if (blank && literal) {
      frame.pending.append(s, static_cast<size_t>(len));
      return;
    }
    frame.text += frame.pending;
    frame.pending.clear();
    frame.text.append(s, static_cast<size_t>(len));
  }

  XMLNode* root;
  XML_Parser parser;
  bool done = false;
  bool failed = false;
  std::vector<Frame> stack;
  std::vector<std::pair<std::string, std::string>> ns; // prefix, namespace
};

bool XMLNode::ParseFrom(size_t (*read)(void* source, char* buf, size_t size), void* source) {
  Reset();
  XMLParser parser(this);
  std::vector<char> buf(64 * 1024);
  for (;;) {
    size_t n = read(source, buf.data(), buf.size());
    if (!parser.Feed(buf.data(), n, n == 0)) break;
  }
  return parser.Ok();
}

namespace {

size_t ReadStream(void* source, char* buf, size_t size) {
  auto* in = static_cast<std::istream*>(source);
  if (!*in) return 0;
  in->read(buf, static_cast<std::streamsize>(size));
  return static_cast<size_t>(in->gcount());
}

struct MemText {
  const char* p;
  size_t left;
};

size_t ReadMem(void* source, char* buf, size_t size) {
  auto* m = static_cast<MemText*>(source);
  size_t n = m->left < size ? m->left : size;
  std::memcpy(buf, m->p, n);
  m->p += n;
  m->left -= n;
  return n;
}

} // namespace

bool XMLNode::Load(std::istream& in) { return ParseFrom(&ReadStream, &in); }

bool XMLNode::Load(std::istream& in, const char* name) {
  if (!Load(in)) return false;
  return SelectNamed(name);
}

bool XMLNode::SelectNamed(const char* name) {
  if (!name || !*name || (pName && std::strcmp(pName, name) == 0)) return true;
  XMLNode* found = GetChldNode(name, true);
  if (!found) return false;
  TakeOver(found);
  return true;
}

bool XMLNode::SelectPath(const char* path) {
  if (!path || !*path) return false;
  XMLNode* found = GetPath(path, this);
  if (!found) return false;
  TakeOver(found);
  return true;
}

bool XMLNode::LoadPath(std::istream& in, const char* path) {
  if (!Load(in)) return false;
  return SelectPath(path);
}

bool XMLNode::Load(const char* text, const char* name) {
  if (!text) return false;
  MemText mem{text, std::strlen(text)};
  if (!ParseFrom(&ReadMem, &mem)) return false;
  return SelectNamed(name);
}

XMLNode* XMLNode::Create(const char* text, const char* name) {
  auto* node = new XMLNode;
  if (node->Load(text, name)) return node;
  delete node;
  return nullptr;
}

// ---- encryption ----

bool XMLNode::IsEncrypted() const { return pName && std::strcmp(pName, GetEncryptTagName()) == 0; }

void XMLNode::Encrypt(const DKeyInfo* key) {
  if (IsEncrypted() || !key) return;
  // Written without indentation and kept whole: tabs and line breaks in text survive.
  DString plain;
  if (!Save(&plain)) return;
  DEncryption cipher;
  DString data;
  int zipLen = 0;
  cipher.Encrypt(plain.GetStr(), key, &data, &zipLen);
  DString nil;
  if (zipLen != 0) cipher.Encrypt("<Nil/>", key, &nil, nullptr);
  // The node is emptied only once everything is enciphered.
  Reset();
  pName = XMLDupStr(GetEncryptTagName());
  XMLNode* cipherData = AddChld(GetCipherTagName());
  if (zipLen != 0) {
    cipherData->SetText(nil.GetStr());
    XMLNode* zip = AddChld("CipherZip");
    zip->AddAttr("len", zipLen);
    zip->SetText(data.GetStr());
  } else {
    cipherData->SetText(data.GetStr());
  }
}

bool XMLNode::Decrypt(const DKeyInfo* key) {
  if (!IsEncrypted()) return true;
  if (!key) return false;
  XMLNode* source = GetChldNode("CipherZip", false);
  if (!source) source = GetChldNode(GetCipherTagName(), false);
  if (!source) return false;
  int zipLen = source->HasAttr("len") ? source->GetAttrInt("len") : 0;
  DString plain;
  try {
    DEncryption().Decrypt(source->GetText() ? source->GetText() : "", key, &plain, zipLen);
  } catch (...) {
    return false; // the encrypted element stays as it was
  }
  auto* parsed = new XMLNode;
  if (!parsed->Load(plain.GetStr(), nullptr)) {
    delete parsed;
    return false;
  }
  TakeOver(parsed);
  return true;
}

bool XMLNode::DecryptRcrsv(const DKeyInfo* key) {
  if (IsEncrypted() && !Decrypt(key)) return false;
  for (XMLNode* c = pChld; c; c = c->pNext)
    if (!c->DecryptRcrsv(key)) return false;
  return true;
}
