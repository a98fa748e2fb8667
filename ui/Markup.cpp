/*
 * Turns markup text into a pool of strings and two flat tables, and walks them through small
 * handles. Load and LoadFromMem both end in Parse, which drops the previous document first and
 * then fills the stores in one pass. Elements refer to each other by index and to their strings by
 * pool offset, so the stores may grow and move while parsing. m_valid is set once the whole text
 * has been accepted; a failure on the way releases everything. Strings handed out by the node
 * methods point into the pool and end with it.
 */
#include "ui/Markup.h"

#include <string_view>

#include "platform/utf.h"

namespace {

constexpr WCHAR kEmpty[] = _T("");

bool IsNameChar(WCHAR c) {
  return (c >= _T('a') && c <= _T('z')) || (c >= _T('A') && c <= _T('Z')) || (c >= _T('0') && c <= _T('9')) || c == _T('_') ||
         c == _T(':');
}

bool IsSpace(WCHAR c) {
  return c == _T(' ') || c == _T('\t') || c == _T('\r') || c == _T('\n') || c == _T('\v') || c == _T('\f');
}

// Each view is measured up to the terminating NUL, so neither pointer may be null; the lookups by
// name reject a null name before they call this.
bool SameText(LPCWSTR a, LPCWSTR b) { return WStringView(a) == WStringView(b); }

// Appends a value with the five predefined entities replaced; any other
// ampersand sequence is copied as written.
void AppendDecoded(WString& out, WStringView value) {
  struct Entity {
    WStringView text;  // without the leading ampersand
    WCHAR ch;
  };
  // No entry is the beginning of another, so at most one can match and their order does not
  // matter.
  static constexpr Entity kEntities[] = {
      {_T("amp;"), _T('&')}, {_T("lt;"), _T('<')}, {_T("gt;"), _T('>')}, {_T("quot;"), _T('"')}, {_T("apos;"), _T('\'')}};
  size_t i = 0;
  while (i < value.size()) {
    size_t amp = value.find(_T('&'), i);
    if (amp == WStringView::npos) {
      out.append(value.substr(i));
      return;
    }
    out.append(value.substr(i, amp - i));
    // Only the ampersand is passed here, and decoded output is not scanned again: "&amp;lt;"
    // becomes "&lt;", not "<". For an unknown "&x;" the ampersand is pushed below and "x;" follows
    // as plain text in the next round.
    i = amp + 1;
    WCHAR replacement = _T('&');
    for (const Entity& e : kEntities) {
      // Near the end substr returns a shorter piece, which compares unequal, so a cut-off entity
      // such as "&am" is kept as written.
      if (value.substr(i, e.text.size()) == e.text) {
        replacement = e.ch;
        i += e.text.size();
        break;
      }
    }
    out.push_back(replacement);
  }
}

}  // namespace

// ---- CMarkup ----------------------------------------------------------------

bool CMarkup::Load(LPCWSTR text) {
  if (!text) {
    // A null text counts as a failed load and drops the old document too.
    Release();
    return false;
  }
  return Parse(text, std::char_traits<WCHAR>::length(text));
}

bool CMarkup::LoadFromMem(const BYTE* data, size_t size) {
  if (!data) {
    Release();
    return false;
  }
  // The size test comes first so that the three reads stay inside the buffer.
  if (size > 2 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    data += 3;
    size -= 3;
  }
  WString text = platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  size_t end = text.find(_T('\0'));
  return Parse(text.data(), end == WString::npos ? text.size() : end);
}

void CMarkup::Release() {
  m_valid = false;
  m_pool.clear();
  // clear alone would keep the capacity; the shrink asks for the memory back.
  m_pool.shrink_to_fit();
  m_elements.clear();
  m_elements.shrink_to_fit();
  m_attributes.clear();
  m_attributes.shrink_to_fit();
}

CMarkupNode CMarkup::GetRoot() const {
  if (!m_valid || m_elements.empty()) return {};
  return CMarkupNode(this, 0);
}

// One pass over the text with an explicit stack of open elements, so that
// deep nesting costs heap, not call stack. Every search moves forward only,
// which keeps the parse linear in the length of the text.
bool CMarkup::Parse(const WCHAR* data, size_t length) {
  // The old pool goes before the first character is read, so the input must not point into this
  // document's own strings.
  Release();
  // Offsets into the pool and element indices are 32 bits wide.
  if (length >= 0x7FFFFFFFu) return false;

  const WStringView text(data, length);
  // Indices of the elements still waiting for their end tag, the innermost last.
  std::vector<std::uint32_t> open;
  // Top-level elements have no parent whose lastChild could find the end of their chain, so it is
  // remembered here.
  std::uint32_t lastTopLevel = kNone;

  auto fail = [this] {
    Release();
    return false;
  };
  auto skipSpace = [&](size_t j) {
    while (j < length && IsSpace(text[j])) ++j;
    return j;
  };
  auto scanName = [&](size_t j) {
    while (j < length && IsNameChar(text[j])) ++j;
    return j;
  };
  // Returns an offset, not a pointer, because a later append may move the pool. In an empty pool
  // "ab" gets offset 0 and the next string offset 3.
  auto addToPool = [this](WStringView s) {
    auto offset = static_cast<std::uint32_t>(m_pool.size());
    m_pool.append(s);
    m_pool.push_back(_T('\0'));
    return offset;
  };

  size_t i = 0;
  while (i < length) {
    i = text.find(_T('<'), i);
    if (i == WStringView::npos) break;
    if (i + 1 >= length) return fail();
    const WCHAR next = text[i + 1];

    if (next == _T('?') || next == _T('!')) {
      // Both closing marks are two characters long, which the step of end + 2 relies on. A "->"
      // inside a comment already ends it.
      const WStringView close = next == _T('?') ? _T("?>") : _T("->");
      size_t end = text.find(close, i + 2);
      if (end == WStringView::npos) return fail();
      i = end + 2;
      continue;
    }

    if (next == _T('/')) {
      size_t nameEnd = scanName(i + 2);
      if (nameEnd == i + 2 || open.empty()) return fail();
      // Only the innermost open element may be closed, so crossed tags such as "<a><b></a>" fail
      // here.
      if (text.substr(i + 2, nameEnd - (i + 2)) != WStringView(PoolText(m_elements[open.back()].name)))
        return fail();
      size_t j = skipSpace(nameEnd);
      if (j >= length || text[j] != _T('>')) return fail();
      open.pop_back();
      i = j + 1;
      continue;
    }

    // A start tag.
    size_t nameEnd = scanName(i + 1);
    if (nameEnd == i + 1) return fail();
    const auto index = static_cast<std::uint32_t>(m_elements.size());
    Element element{};
    element.name = addToPool(text.substr(i + 1, nameEnd - (i + 1)));
    element.parent = open.empty() ? kNone : open.back();
    element.firstChild = element.lastChild = element.nextSibling = kNone;
    // A tag's attributes are all read before the next element starts, so they lie side by side and
    // a first index with a count describes them.
    element.firstAttribute = static_cast<std::uint32_t>(m_attributes.size());
    element.attributeCount = 0;
    if (element.parent == kNone) {
      if (lastTopLevel != kNone) m_elements[lastTopLevel].nextSibling = index;
      lastTopLevel = index;
    } else {
      // This reference must not be used after the push_back below, which may move the table.
      // Keeping lastChild lets a child be appended without walking its siblings.
      Element& parent = m_elements[element.parent];
      if (parent.lastChild == kNone)
        parent.firstChild = index;
      else
        m_elements[parent.lastChild].nextSibling = index;
      parent.lastChild = index;
    }
    m_elements.push_back(element);

    size_t j = nameEnd;
    for (;;) {
      j = skipSpace(j);
      if (j >= length) return fail();
      if (text[j] == _T('/')) {
        if (j + 1 >= length || text[j + 1] != _T('>')) return fail();
        // An element that closes itself is never put on the open stack, so no end tag is expected
        // for it.
        i = j + 2;
        break;
      }
      if (text[j] == _T('>')) {
        open.push_back(index);
        i = j + 1;
        break;
      }
      size_t attrNameEnd = scanName(j);
      if (attrNameEnd == j) return fail();
      WStringView attrName = text.substr(j, attrNameEnd - j);
      j = skipSpace(attrNameEnd);
      if (j >= length || text[j] != _T('=')) return fail();
      j = skipSpace(j + 1);
      if (j >= length || text[j] != _T('"')) return fail();
      // The value runs to the next double quote whatever lies between, so "<" and ">" inside it do
      // not end the tag.
      size_t valueEnd = text.find(_T('"'), j + 1);
      if (valueEnd == WStringView::npos) return fail();
      Element& self = m_elements[index];
      if (self.attributeCount < static_cast<std::uint32_t>(kMaxAttributes)) {
        Attribute attribute{};
        attribute.name = addToPool(attrName);
        // The offset is taken before the value is decoded straight into the pool, which saves a
        // temporary string.
        attribute.value = static_cast<std::uint32_t>(m_pool.size());
        AppendDecoded(m_pool, text.substr(j + 1, valueEnd - (j + 1)));
        m_pool.push_back(_T('\0'));
        m_attributes.push_back(attribute);
        ++self.attributeCount;
      }
      j = valueEnd + 1;
    }
  }

  // Elements whose end tag never came make the whole document fail.
  if (!open.empty()) return fail();
  // Text without a single tag also gets here, so a valid document can be empty; GetRoot tests for
  // both.
  m_valid = true;
  return true;
}

// ---- CMarkupNode ------------------------------------------------------------

LPCWSTR CMarkupNode::GetName() const {
  if (!m_owner) return kEmpty;
  return m_owner->PoolText(m_owner->m_elements[m_index].name);
}

CMarkupNode CMarkupNode::GetParent() const {
  if (!m_owner) return {};
  std::uint32_t parent = m_owner->m_elements[m_index].parent;
  return parent == CMarkup::kNone ? CMarkupNode() : CMarkupNode(m_owner, parent);
}

CMarkupNode CMarkupNode::GetSibling() const {
  if (!m_owner) return {};
  std::uint32_t next = m_owner->m_elements[m_index].nextSibling;
  return next == CMarkup::kNone ? CMarkupNode() : CMarkupNode(m_owner, next);
}

CMarkupNode CMarkupNode::GetChild() const {
  if (!m_owner) return {};
  std::uint32_t child = m_owner->m_elements[m_index].firstChild;
  return child == CMarkup::kNone ? CMarkupNode() : CMarkupNode(m_owner, child);
}

CMarkupNode CMarkupNode::GetChild(LPCWSTR name) const {
  if (!name) return {};
  for (CMarkupNode child = GetChild(); child.IsValid(); child = child.GetSibling()) {
    if (SameText(child.GetName(), name)) return child;
  }
  return {};
}

bool CMarkupNode::HasChildren() const {
  return m_owner && m_owner->m_elements[m_index].firstChild != CMarkup::kNone;
}

int CMarkupNode::GetAttributeCount() const {
  if (!m_owner) return 0;
  return static_cast<int>(m_owner->m_elements[m_index].attributeCount);
}

LPCWSTR CMarkupNode::GetAttributeName(int index) const {
  // An invalid node counts zero attributes, so this test also keeps a null m_owner from being used
  // below.
  if (index < 0 || index >= GetAttributeCount()) return nullptr;
  const auto& element = m_owner->m_elements[m_index];
  return m_owner->PoolText(m_owner->m_attributes[element.firstAttribute + index].name);
}

LPCWSTR CMarkupNode::GetAttributeValue(int index) const {
  if (index < 0 || index >= GetAttributeCount()) return nullptr;
  const auto& element = m_owner->m_elements[m_index];
  return m_owner->PoolText(m_owner->m_attributes[element.firstAttribute + index].value);
}

LPCWSTR CMarkupNode::GetAttributeValue(LPCWSTR name) const {
  if (!name) return nullptr;
  const int count = GetAttributeCount();
  for (int i = 0; i < count; ++i) {
    // Parse does not reject repeated names; the first one in the tag wins.
    if (SameText(GetAttributeName(i), name)) return GetAttributeValue(i);
  }
  return nullptr;
}
