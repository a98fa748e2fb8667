/*
 * Keeps the process-wide configuration record and fills it from an XML resource of the program's
 * module. Each entry under the root goes through one function that finds the field by key,
 * converts the text and, for places and sizes, checks the bounds before storing. Strings are
 * stored unchecked. Entries are applied in document order, so a later valid entry replaces an
 * earlier one with the same key.
 */
#include "config/ClientConfig.h"

#include <string_view>

#include "config/ClientIds.h"
#include "ui/Markup.h"
#include "ui/PaintManagerUI.h"
#include "ui/ValueParse.h"

namespace {

ClientConfig g_clientConfig;

// Reads count numbers, each followed by one skipped character. The skip never
// passes the terminating NUL, so the numbers past the end read as 0.
void ReadNumbers(LPCWSTR text, LONG* out, int count) {
  LPCWSTR pos = text ? text : _T("");
  for (int i = 0; i < count; ++i) {
    out[i] = ui::ParseDecimal(pos, &pos);
    if (*pos) ++pos;
  }
}

}  // namespace

ClientConfig& GetClientConfig() { return g_clientConfig; }

void ResetClientConfig() { g_clientConfig = ClientConfig{}; }

RECT ParseConfigRect(LPCWSTR text) {
  LONG n[4];
  ReadNumbers(text, n, 4);
  return RECT{n[0], n[1], n[2], n[3]};
}

SIZE ParseConfigSize(LPCWSTR text) {
  LONG n[2];
  ReadNumbers(text, n, 2);
  return SIZE{n[0], n[1]};
}

// "1158,730" passes, while "1158" reads as 1158 by 0 and is refused, as is an empty text.
bool IsConfigSizeInBounds(SIZE size) {
  return size.cx >= 1 && size.cx <= kMaxConfigPixels && size.cy >= 1 && size.cy <= kMaxConfigPixels;
}

// The chained order bounds all four numbers with few tests: left >= 0 and left <= right also keep
// right from being negative. "110,20,10,60" fails because left exceeds right.
bool IsConfigRectInBounds(const RECT& rect) {
  return rect.left >= 0 && rect.left <= rect.right && rect.right <= kMaxConfigPixels && rect.top >= 0 &&
         rect.top <= rect.bottom && rect.bottom <= kMaxConfigPixels;
}

void ApplyConfigEntry(LPCWSTR key, LPCWSTR value) {
  if (!key || !value) return;
  ClientConfig& config = g_clientConfig;
  const WStringView k(key);
  struct RectKey {
    WStringView name;
    RECT ClientConfig::*field;
  };
  static constexpr RectKey kRects[] = {
      {_T("loginWebRect"), &ClientConfig::loginWebRect}, {_T("officialRect"), &ClientConfig::officialRect},
      {_T("forumRect"), &ClientConfig::forumRect},       {_T("supportRect"), &ClientConfig::supportRect},
      {_T("rechargeRect"), &ClientConfig::rechargeRect}, {_T("closeRect"), &ClientConfig::closeRect},
      {_T("miniRect"), &ClientConfig::miniRect},
  };
  for (const RectKey& r : kRects) {
    if (k == r.name) {
      // Parsed into a local first, so a refused place never reaches the field.
      const RECT rect = ParseConfigRect(value);
      if (IsConfigRectInBounds(rect)) config.*r.field = rect;
      // The key was recognised, so the search ends here even when its value was refused.
      return;
    }
  }
  if (k == _T("loginFrameSize")) {
    const SIZE size = ParseConfigSize(value);
    if (IsConfigSizeInBounds(size)) config.loginFrameSize = size;
  } else if (k == _T("loginURL")) {
    config.loginURL = value;
  } else if (k == _T("playGamekeyWord")) {
    config.playGamekeyWord = value;
  } else if (k == _T("clientName")) {
    config.clientName = value;
  }
}

void LoadClientConfigFromBytes(const BYTE* data, size_t size) {
  CMarkup markup;
  if (!markup.LoadFromMem(data, size)) return;
  CMarkupNode root = markup.GetRoot();
  for (CMarkupNode entry = root.GetChild(); entry.IsValid(); entry = entry.GetSibling()) {
    LPCWSTR name = entry.GetAttributeName(0);
    // Only the first attribute is examined; an entry without attributes or with another name in
    // front is skipped.
    if (name && WStringView(name) == _T("value")) ApplyConfigEntry(entry.GetName(), entry.GetAttributeValue(0));
  }
}

void LoadClientConfig() {
  // The program's module, as handed to the kit at start-up.
  HMODULE module = CPaintManagerUI::GetResourceDll();
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(kConfigResource), _T("xml"));
  if (!resource) return;
  HGLOBAL handle = LoadResource(module, resource);
  if (!handle) return;
  // The size travels with the pointer because resource data carries no terminator of its own. The
  // memory belongs to the loaded module and is not freed here.
  DWORD size = SizeofResource(module, resource);
  const auto* data = static_cast<const BYTE*>(LockResource(handle));
  if (!data) return;
  LoadClientConfigFromBytes(data, size);
}
