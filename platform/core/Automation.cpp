// BSTR and VARIANT handling, class id parsing and the interface ids of the
// automation, OLE and web browser headers.
#include <cstdlib>
#include <cstring>

#include "platform/oaidl.h"
#include "platform/ole.h"
#include "platform/webbrowser.h"

namespace {

// Defines the interface and class ids as constants, gives strings and variants their memory rules,
// and turns class names into class ids. A string is one heap block with its byte length in front
// of the characters, and the allocating, measuring and freeing functions all rely on that layout.
// Clearing a variant releases what its type tag says it owns, through the string free or the
// object's Release. The class id parser reads the braced hexadecimal form piece by piece, and the
// program id lookup compares against one known name. No function here keeps state between calls.
constexpr GUID MakeGuid(std::uint32_t d1, std::uint16_t d2, std::uint16_t d3, std::uint8_t b0, std::uint8_t b1,
                        std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5, std::uint8_t b6,
                        std::uint8_t b7) {
  return GUID{d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}};
}

// The interfaces of the OLE base set share one suffix.
constexpr GUID OleGuid(std::uint32_t d1) { return MakeGuid(d1, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46); }

}  // namespace

// The helpers are constexpr, so an id built from literals is ready before any dynamic
// initialisation runs and other static initialisers may use it.
const IID IID_IDispatch = OleGuid(0x00020400);
const IID IID_IOleClientSite = OleGuid(0x00000118);
const IID IID_IOleObject = OleGuid(0x00000112);
const IID IID_IOleWindow = OleGuid(0x00000114);
const IID IID_IOleInPlaceSite = OleGuid(0x00000119);
const IID IID_IOleInPlaceObject = OleGuid(0x00000113);
const IID IID_IOleInPlaceActiveObject = OleGuid(0x00000117);
const IID IID_IViewObject = OleGuid(0x0000010D);
const IID IID_IOleControl = MakeGuid(0xB196B288, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);
const IID IID_IPersistStreamInit =
    MakeGuid(0x7FD52380, 0x4E07, 0x101B, 0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13);
const IID IID_IObjectWithSite = MakeGuid(0xFC4801A3, 0x2BA9, 0x11CF, 0xA2, 0x29, 0x00, 0xAA, 0x00, 0x3D, 0x73, 0x52);
const IID IID_IConnectionPointContainer =
    MakeGuid(0xB196B284, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);
const IID IID_IConnectionPoint = MakeGuid(0xB196B286, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);
const IID IID_IOleCommandTarget =
    MakeGuid(0xB722BCCB, 0x4E68, 0x101B, 0xA2, 0xBC, 0x00, 0xAA, 0x00, 0x40, 0x47, 0x70);
const IID IID_IServiceProvider = MakeGuid(0x6D5140C1, 0x7436, 0x11CE, 0x80, 0x34, 0x00, 0xAA, 0x00, 0x60, 0x09, 0xFA);

const CLSID CLSID_WebBrowser = MakeGuid(0x8856F961, 0x340A, 0x11D0, 0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2);
const IID IID_IWebBrowser2 = MakeGuid(0xD30C1661, 0xCDAF, 0x11D0, 0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E);
const IID DIID_DWebBrowserEvents2 =
    MakeGuid(0x34A715A0, 0x6587, 0x11D0, 0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D);
const IID IID_IDocHostUIHandler =
    MakeGuid(0xBD3F23C0, 0xD43E, 0x11CF, 0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A);
const IID IID_ICustomDoc = MakeGuid(0x3050F3F0, 0x98B5, 0x11CF, 0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B);
const IID IID_IDownloadManager = MakeGuid(0x988934A4, 0x064B, 0x11D3, 0xBB, 0x80, 0x00, 0x10, 0x4B, 0x35, 0xE7, 0xF9);
// The download manager's service id is the same value as its interface id, so the two compare
// equal.
const GUID SID_SDownloadManager = IID_IDownloadManager;
const GUID CGID_DocHostCommandHandler =
    MakeGuid(0xF38BC242, 0xB950, 0x11D1, 0x89, 0x18, 0x00, 0xC0, 0x4F, 0xC2, 0xC8, 0x36);
const IID IID_IHTMLDocument2 = MakeGuid(0x332C4425, 0x26CB, 0x11D0, 0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19);
const IID IID_IHTMLElement = MakeGuid(0x3050F1FF, 0x98B5, 0x11CF, 0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B);
const IID IID_IHTMLBodyElement =
    MakeGuid(0x3050F1D8, 0x98B5, 0x11CF, 0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B);
const IID IID_IHTMLStyle = MakeGuid(0x3050F25E, 0x98B5, 0x11CF, 0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B);
const IID IID_IHTMLWindow2 = MakeGuid(0x332C4427, 0x26CB, 0x11D0, 0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19);
const IID IID_IHTMLEventObj = MakeGuid(0x3050F32D, 0x98B5, 0x11CF, 0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B);

// ---- BSTR ----------------------------------------------------------------------------

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  // The byte length is a 32-bit prefix, as on Windows.
  if (length > (0xFFFFFFFFu - sizeof(std::uint32_t) - sizeof(OLECHAR)) / sizeof(OLECHAR)) return nullptr;
  // The limit above is 0x7FFFFFFC characters, which gives 0xFFFFFFF8 bytes here. That still fits
  // the 32-bit prefix, and the prefix and terminator bring the block to 0xFFFFFFFE.
  const std::size_t bytes = static_cast<std::size_t>(length) * sizeof(OLECHAR);
  // Prefix, characters, terminator: three characters take 4 + 6 + 2 = 12 bytes. The block comes
  // from malloc because SysFreeString gives it back with free.
  auto* block = static_cast<unsigned char*>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  const auto prefix = static_cast<std::uint32_t>(bytes);
  std::memcpy(block, &prefix, sizeof prefix);
  // The caller gets the address just past the prefix, so the string reads as an ordinary
  // zero-terminated one.
  auto* chars = reinterpret_cast<OLECHAR*>(block + sizeof prefix);
  // A given text must hold at least length characters; zeros inside it are copied like any other.
  // Without a text the caller gets a zeroed buffer of that length to fill in.
  if (text) {
    std::memcpy(chars, text, bytes);
  } else {
    std::memset(chars, 0, bytes);
  }
  // The terminator is outside the stored length, so SysStringLen does not count it.
  chars[length] = 0;
  return chars;
}

// Measures up to the first zero, so text with embedded zeros has to go through SysAllocStringLen.
// Null gives null, while an empty text gives a real string of length 0.
BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  UINT length = 0;
  while (text[length]) ++length;
  return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text) {
  if (!text) return;
  // free needs the start of the block, four bytes before the characters. A pointer that did not
  // come from the allocating functions above must not get here.
  std::free(reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t));
}

// Reads the stored length instead of searching for a terminator, so embedded zeros count. Null has
// length 0, the same as an empty string.
UINT SysStringLen(BSTR text) {
  if (!text) return 0;
  std::uint32_t bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(text) - sizeof bytes, sizeof bytes);
  // The prefix counts bytes: 6 stands for 3 characters.
  return bytes / sizeof(OLECHAR);
}

// ---- VARIANT ---------------------------------------------------------------------------

void VariantInit(VARIANTARG* v) {
  // Overwrites whatever is there without releasing it, so it is meant for fresh storage; a variant
  // that owns something goes through VariantClear.
  if (!v) return;
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  v->byref = nullptr;
}

// Releases by type tag, so the tag must match the value stored. A by-reference type carries the
// VT_BYREF flag, matches none of the cases, and leaves the storage it points at to its owner.
HRESULT VariantClear(VARIANTARG* v) {
  if (!v) return E_INVALIDARG;
  switch (v->vt) {
    case VT_BSTR:
      SysFreeString(v->bstrVal);
      break;
    case VT_DISPATCH:
      if (v->pdispVal) v->pdispVal->Release();
      break;
    case VT_UNKNOWN:
      if (v->punkVal) v->punkVal->Release();
      break;
    default:
      break;
  }
  // Back to VT_EMPTY, so clearing the same variant again releases nothing twice.
  VariantInit(v);
  return S_OK;
}

// ---- class ids -------------------------------------------------------------------------

namespace {

// Answers -1 for anything that is not a digit, including the terminating zero, which is how
// ReadHex stops at the end of a short string.
int HexDigit(OLECHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads exactly the given number of digits. The position moves and the result is written only when
// all of them are valid; a failure leaves both as they were. Up to 16 digits fit the 64-bit value.
bool ReadHex(LPCOLESTR& p, int digits, std::uint64_t* out) {
  std::uint64_t v = 0;
  for (int i = 0; i < digits; ++i) {
    const int d = HexDigit(p[i]);
    if (d < 0) return false;
    // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 16 + 15 = 31.
    v = (v << 4) | static_cast<std::uint64_t>(d);
  }
  p += digits;
  *out = v;
  return true;
}

// Folds A to Z and nothing else, independent of any locale.
OLECHAR AsciiLower(OLECHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<OLECHAR>(c + 32) : c; }

// Program ids are registry key names, which Windows compares without regard
// to case.
bool SameProgId(LPCOLESTR a, LPCOLESTR b) {
  while (*a && AsciiLower(*a) == AsciiLower(*b)) ++a, ++b;
  // The loop stops at the first difference or at the end of a. Equal here means both strings ended
  // together, so a mere prefix does not match.
  return AsciiLower(*a) == AsciiLower(*b);
}

}  // namespace

// Accepts just the braced form, 8-4-4-4-12 digits in either case. The result is written after the
// whole text has matched, so a failed call leaves clsid untouched.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
  if (!clsid) return E_INVALIDARG;
  if (!text || text[0] != u'{') return CO_E_CLASSSTRING;
  LPCOLESTR p = text + 1;
  std::uint64_t a, b, c, d, e;
  // The order of the tests keeps the reading inside the string: each part is looked at only if the
  // one before it matched, and a terminator met early fails its test and ends the chain. The last
  // test refuses text after the closing brace.
  if (!ReadHex(p, 8, &a) || *p++ != u'-' || !ReadHex(p, 4, &b) || *p++ != u'-' || !ReadHex(p, 4, &c) ||
      *p++ != u'-' || !ReadHex(p, 4, &d) || *p++ != u'-' || !ReadHex(p, 12, &e) || *p++ != u'}' || *p != 0)
    return CO_E_CLASSSTRING;
  clsid->Data1 = static_cast<std::uint32_t>(a);
  clsid->Data2 = static_cast<std::uint16_t>(b);
  clsid->Data3 = static_cast<std::uint16_t>(c);
  // The fourth group is two single bytes in written order: A96B gives A9, then 6B.
  clsid->Data4[0] = static_cast<std::uint8_t>(d >> 8);
  clsid->Data4[1] = static_cast<std::uint8_t>(d);
  // The last group holds 48 bits, taken from the top: the shifts run 40, 32, down to 0, so
  // 00C04FD705A2 gives 00, C0, 4F, D7, 05, A2.
  for (int i = 0; i < 6; ++i) clsid->Data4[2 + i] = static_cast<std::uint8_t>(e >> (40 - 8 * i));
  return S_OK;
}

// Knows one program id, matched without regard to case; any other answers CO_E_CLASSSTRING and
// leaves clsid alone.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
  if (!progId || !clsid) return E_INVALIDARG;
  if (SameProgId(progId, u"Shell.Explorer.2")) {
    *clsid = CLSID_WebBrowser;
    return S_OK;
  }
  return CO_E_CLASSSTRING;
}
