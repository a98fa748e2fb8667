// CMarkup: the kit's reader for the small XML dialect of the layout files and
// the configuration document. A document is parsed completely into a flat
// table of elements and attributes; CMarkupNode is a cheap handle into it.
//
// The dialect: an optional UTF-8 byte-order mark; "<?" to the first "?>" and
// "<!" to the first "->" are skipped; text between tags is ignored; names are
// ASCII letters, digits, "_" and ":", compared case-sensitively; attribute
// values stand in double quotes, with &amp; &lt; &gt; &quot; &apos; replaced
// and every other ampersand sequence kept as written; an element either closes
// itself or has an end tag with its own name. Only the first 64 attributes of
// an element are kept; later ones are checked like the others and dropped. Any
// break of the dialect discards the whole document. The first element is the
// root; further top-level elements are its siblings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

class CMarkup;

// A handle to one element; it stays usable while its document is neither
// released nor loaded again.
class CMarkupNode {
 public:
  CMarkupNode() = default;

  bool IsValid() const { return m_owner != nullptr; }
  // The element's name; an empty text for an invalid node.
  LPCWSTR GetName() const;

  CMarkupNode GetParent() const;
  // The next element with the same parent.
  CMarkupNode GetSibling() const;
  // The first child element, or the first one with exactly this name.
  CMarkupNode GetChild() const;
  CMarkupNode GetChild(LPCWSTR name) const;
  bool HasChildren() const;

  bool HasAttributes() const { return GetAttributeCount() > 0; }
  int GetAttributeCount() const;
  // Null when index is out of range.
  LPCWSTR GetAttributeName(int index) const;
  LPCWSTR GetAttributeValue(int index) const;
  // The value of the first attribute with exactly this name, or null.
  LPCWSTR GetAttributeValue(LPCWSTR name) const;
  bool HasAttribute(LPCWSTR name) const { return GetAttributeValue(name) != nullptr; }

 private:
  friend class CMarkup;
  CMarkupNode(const CMarkup* owner, std::uint32_t index) : m_owner(owner), m_index(index) {}

  const CMarkup* m_owner = nullptr;
  std::uint32_t m_index = 0;
};

class CMarkup {
 public:
  // Attributes after the 64th of one element are checked and dropped.
  static constexpr int kMaxAttributes = 64;

  CMarkup() = default;
  CMarkup(const CMarkup&) = delete;
  CMarkup& operator=(const CMarkup&) = delete;

  // Parses UTF-16 text up to its terminating NUL. On failure the document is
  // empty and false is returned. Nodes taken from an earlier document become
  // invalid to use.
  bool Load(LPCWSTR text);
  // Parses UTF-8 bytes: a leading byte-order mark is skipped, invalid
  // sequences become U+FFFD, and the text ends at the first NUL, if any.
  bool LoadFromMem(const BYTE* data, size_t size);
  void Release();

  bool IsValid() const { return m_valid; }
  // The first element of the document; an invalid node when there is none.
  CMarkupNode GetRoot() const;

 private:
  friend class CMarkupNode;
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  struct Element {
    std::uint32_t name;  // offset of the NUL-terminated name in m_pool
    std::uint32_t parent;
    std::uint32_t firstChild;
    std::uint32_t lastChild;
    std::uint32_t nextSibling;
    std::uint32_t firstAttribute;  // index into m_attributes
    std::uint32_t attributeCount;
  };
  struct Attribute {
    std::uint32_t name;
    std::uint32_t value;
  };

  bool Parse(const WCHAR* text, size_t length);
  LPCWSTR PoolText(std::uint32_t offset) const { return m_pool.data() + offset; }

  bool m_valid = false;
  WString m_pool;
  std::vector<Element> m_elements;
  std::vector<Attribute> m_attributes;
};
