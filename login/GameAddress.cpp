#include "login/GameAddress.h"

namespace {

// Whether url begins with scheme (given in lower case) and a colon; scheme
// names are matched without regard to case.
bool HasScheme(const WString& url, WStringView scheme) {
  if (url.size() <= scheme.size() || url[scheme.size()] != _T(':')) return false;
  for (size_t i = 0; i < scheme.size(); ++i) {
    const WCHAR c = url[i] >= _T('A') && url[i] <= _T('Z') ? static_cast<WCHAR>(url[i] - _T('A') + _T('a')) : url[i];
    if (c != scheme[i]) return false;
  }
  return true;
}

}  // namespace

CDuiString GameAddress(const CDuiString& url) {
  const int http = url.Find(_T("http://"), 0);
  const CDuiString address = http > 0 ? url.Mid(http) : url;
  return HasScheme(address.str(), _T("http")) || HasScheme(address.str(), _T("https")) ? address : CDuiString();
}
