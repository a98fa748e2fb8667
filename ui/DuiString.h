// CDuiString: the kit's string of UTF-16 characters.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32.h"

// Holds one WString and hands it out as a NUL-terminated pointer, so it can go wherever LPCWSTR is
// expected. Null pointers count as empty text when constructing without a length, assigning,
// appending or comparing, while positions are ints with -1 for "not found".
class CDuiString {
 public:
  CDuiString() = default;
  CDuiString(LPCWSTR text) : s_(text ? text : _T("")) {}  // NOLINT: implicit like the kit's
  // A negative length measures text up to its NUL, so text must not be null then. A length of 0 or
  // more is copied as given, embedded NULs included.
  CDuiString(LPCWSTR text, int length) : s_(text ? WString(text, length < 0 ? std::char_traits<WCHAR>::length(text) : static_cast<size_t>(length)) : WString()) {}
  CDuiString(WString text) : s_(std::move(text)) {}  // NOLINT

  // The pointer belongs to this string and holds only until the string is changed or destroyed.
  LPCWSTR GetData() const { return s_.c_str(); }
  operator LPCWSTR() const { return s_.c_str(); }  // NOLINT
  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  const WString& str() const { return s_; }
  WStringView view() const { return s_; }

  // Position of the first occurrence of text at or after start, or -1.
  int Find(LPCWSTR text, int start = 0) const {
    // A start equal to the length is allowed: empty text is found there, anything else gives -1.
    if (start < 0 || start > GetLength() || !text) return -1;
    auto pos = s_.find(text, static_cast<size_t>(start));
    return pos == WString::npos ? -1 : static_cast<int>(pos);
  }
  int Find(WCHAR ch, int start = 0) const {
    if (start < 0 || start > GetLength()) return -1;
    auto pos = s_.find(ch, static_cast<size_t>(start));
    return pos == WString::npos ? -1 : static_cast<int>(pos);
  }
  CDuiString Mid(int start, int length = -1) const {
    // A negative start becomes 0 without shortening length: Mid(-2, 3) of "abcdef" is "abc".
    if (start < 0) start = 0;
    // substr throws when start lies past the end, so that case answers an empty string first.
    if (start > GetLength()) return {};
    return CDuiString(s_.substr(static_cast<size_t>(start), length < 0 ? WString::npos : static_cast<size_t>(length)));
  }
  CDuiString Left(int length) const { return Mid(0, length); }
  int Compare(LPCWSTR text) const { return s_.compare(text ? text : _T("")); }
  bool operator==(LPCWSTR text) const { return Compare(text) == 0; }
  bool operator==(const CDuiString& other) const { return s_ == other.s_; }
  bool operator!=(LPCWSTR text) const { return !(*this == text); }
  CDuiString& operator=(LPCWSTR text) {
    s_ = text ? text : _T("");
    return *this;
  }
  CDuiString& operator+=(LPCWSTR text) {
    s_ += text ? text : _T("");
    return *this;
  }
  CDuiString& operator+=(WCHAR ch) {
    s_ += ch;
    return *this;
  }
  CDuiString& operator+=(const CDuiString& other) {
    s_ += other.s_;
    return *this;
  }
  friend CDuiString operator+(const CDuiString& a, const CDuiString& b) { return CDuiString(a.s_ + b.s_); }
  bool operator<(const CDuiString& other) const { return s_ < other.s_; }

 private:
  WString s_;
};
