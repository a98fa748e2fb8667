/*
 * Fills one process-wide configuration record from an XML resource embedded in the program. The
 * resource's bytes are parsed as markup, and the children of the root are passed one by one, as
 * key and text, to a function that picks the matching field and converts the text. The resource is
 * looked up in the module held by CPaintManagerUI, so that module has to be set before the load. A
 * failure on the way returns early and leaves the record unchanged.
 */
#include "app/ClientConfig.h"

#include <string_view>

#include "ui/Markup.h"
#include "ui/UIManager.h"
#include "ui/ValueParse.h"

namespace {

ClientConfig g_clientConfig;

// Reads count numbers, each followed by one skipped character. The skip never
// passes the terminating NUL, so the numbers past the end read as 0.
void ReadNumbers(LPCWSTR text, LONG* out, int count) {
  LPCWSTR pos = text ? text : u"";
  for (int i = 0; i < count; ++i) {
    // ParseDecimal also moves pos behind the number it read: "10,20" gives 10 with pos at the
    // comma, which is then skipped so that the next turn reads 20.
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

void ApplyConfigEntry(LPCWSTR key, LPCWSTR value) {
  // A string view must not be built from a null pointer, so this check has to come first.
  if (!key || !value) return;
  ClientConfig& config = g_clientConfig;
  const std::u16string_view k(key);
  struct RectKey {
    std::u16string_view name;
    RECT ClientConfig::*field;
  };
  static constexpr RectKey kRects[] = {
      {u"loginWebRect", &ClientConfig::loginWebRect}, {u"officialRect", &ClientConfig::officialRect},
      {u"forumRect", &ClientConfig::forumRect},       {u"supportRect", &ClientConfig::supportRect},
      {u"rechargeRect", &ClientConfig::rechargeRect}, {u"closeRect", &ClientConfig::closeRect},
      {u"miniRect", &ClientConfig::miniRect},
  };
  for (const RectKey& r : kRects) {
    if (k == r.name) {
      config.*r.field = ParseConfigRect(value);
      return;
    }
  }
  if (k == u"loginFrameSize")
    config.loginFrameSize = ParseConfigSize(value);
  else if (k == u"loginURL")
    config.loginURL = value;
  else if (k == u"playGamekeyWord")
    config.playGamekeyWord = value;
  else if (k == u"clientName")
    config.clientName = value;
}

void LoadClientConfigFromBytes(const BYTE* data, size_t size) {
  CMarkup markup;
  if (!markup.LoadFromMem(data, size)) return;
  CMarkupNode root = markup.GetRoot();
  for (CMarkupNode entry = root.GetChild(); entry.IsValid(); entry = entry.GetSibling()) {
    LPCWSTR name = entry.GetAttributeName(0);
    // Looks at attribute 0 alone: an entry that carries "value" as its second attribute is passed
    // over.
    if (name && std::u16string_view(name) == u"value") ApplyConfigEntry(entry.GetName(), entry.GetAttributeValue(0));
  }
}

void LoadClientConfig() {
  // The program's module, as handed to the kit at start-up.
  HMODULE module = CPaintManagerUI::GetResourceDll();
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(104), _T("xml"));
  if (!resource) return;
  HGLOBAL handle = LoadResource(module, resource);
  if (!handle) return;
  DWORD size = SizeofResource(module, resource);
  const auto* data = static_cast<const BYTE*>(LockResource(handle));
  if (!data) return;
  LoadClientConfigFromBytes(data, size);
}
