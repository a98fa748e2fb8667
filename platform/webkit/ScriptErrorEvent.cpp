/*
 * Exposes a script error's details to late-bound callers. A caller first turns a property name
 * into a number with GetIDsOfNames, then reads the value with Invoke; both rely on the same DISPID
 * constants. The values are fixed at construction and can only be read.
 */
#include "platform/webkit/ScriptErrorEvent.h"

namespace platform::webkit {

namespace {

// The numbers run from 1 to 5 and so cannot collide with DISPID_UNKNOWN, which is -1.
enum : DISPID { kErrorLine = 1, kErrorCharacter, kErrorCode, kErrorMessage, kErrorUrl };

struct Property {
  const char16_t* name;
  DISPID id;
};
constexpr Property kProperties[] = {{u"errorLine", kErrorLine},
                                    {u"errorCharacter", kErrorCharacter},
                                    {u"errorCode", kErrorCode},
                                    {u"errorMessage", kErrorMessage},
                                    {u"errorUrl", kErrorUrl}};

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameName(const char16_t* a, const char16_t* b) {
  while (*a && Lower(*a) == Lower(*b)) ++a, ++b;
  // The loop stops at the first difference or at the end of a, so this is true only when both
  // strings end together: "ERRORLINE" matches "errorLine", but "errorLin" does not.
  return Lower(*a) == Lower(*b);
}

}  // namespace

HRESULT ScriptErrorEvent::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLEventObj)
    return core::Hand<IHTMLEventObj>(this, object);
  return E_NOINTERFACE;
}

HRESULT ScriptErrorEvent::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  HRESULT hr = S_OK;
  // One unknown name does not stop the loop: the other ids are still filled in, and the call as a
  // whole answers DISP_E_UNKNOWNNAME.
  for (UINT i = 0; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    for (const Property& property : kProperties)
      if (names[i] && SameName(names[i], property.name)) ids[i] = property.id;
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT ScriptErrorEvent::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) {
  if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
  if (!result) return E_POINTER;
  // Initialising first leaves an empty VARIANT behind when the id is unknown.
  VariantInit(result);
  switch (id) {
    case kErrorLine:
      result->vt = VT_I4;
      result->lVal = line_;
      return S_OK;
    case kErrorCharacter:
      result->vt = VT_I4;
      result->lVal = character_;
      return S_OK;
    case kErrorCode:
      // Pages report no error numbers; 0 stands for "not given".
      result->vt = VT_I4;
      result->lVal = 0;
      return S_OK;
    case kErrorMessage:
      result->vt = VT_BSTR;
      // The string is a fresh copy that the caller must free, as with any BSTR returned in a
      // VARIANT.
      result->bstrVal = SysAllocStringLen(message_.data(), static_cast<UINT>(message_.size()));
      return S_OK;
    case kErrorUrl:
      result->vt = VT_BSTR;
      result->bstrVal = SysAllocStringLen(url_.data(), static_cast<UINT>(url_.size()));
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

}  // namespace platform::webkit
