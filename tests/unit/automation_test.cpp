// BSTR and VARIANT handling, and reading class ids.
#include <gtest/gtest.h>

#include <string>

#include "platform/oaidl.h"
#include "platform/ole.h"
#include "platform/webbrowser.h"

namespace {

TEST(BstrTest, KeepsLengthAndEmbeddedNulls) {
  BSTR text = ::SysAllocString(u"about:blank");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(::SysStringLen(text), 11u);
  EXPECT_EQ(std::u16string(text), u"about:blank");
  ::SysFreeString(text);

  const char16_t withNull[] = {u'a', 0, u'b'};
  // The count includes the null in the middle, so the length comes from the argument and not from
  // a search for a terminator.
  BSTR counted = ::SysAllocStringLen(withNull, 3);
  EXPECT_EQ(::SysStringLen(counted), 3u);
  // Both sides are built with an explicit length of 3; built from the pointer alone they would
  // stop at the null and compare just "a".
  EXPECT_EQ(std::u16string(counted, 3), std::u16string(withNull, 3));
  EXPECT_EQ(counted[3], 0) << "terminated after the counted characters";
  ::SysFreeString(counted);

  // With no source text the length still counts: four characters are reserved, and the first must
  // read as zero.
  BSTR zeroed = ::SysAllocStringLen(nullptr, 4);
  EXPECT_EQ(::SysStringLen(zeroed), 4u);
  EXPECT_EQ(zeroed[0], 0);
  ::SysFreeString(zeroed);

  EXPECT_EQ(::SysAllocString(nullptr), nullptr);
  EXPECT_EQ(::SysStringLen(nullptr), 0u);
  ::SysFreeString(nullptr);

  BSTR empty = ::SysAllocString(u"");
  ASSERT_NE(empty, nullptr) << "an empty string is not a null one";
  EXPECT_EQ(::SysStringLen(empty), 0u);
  ::SysFreeString(empty);
}

// Counts references and does nothing else. Release never deletes, so the object can live on the
// stack and its count can be read after a release. The count starts at 1 for the test's own
// reference.
class CountingDispatch : public IDispatch {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  ULONG refs = 1;
};

TEST(VariantTest, ClearReleasesWhatItOwnsAndNothingByReference) {
  VARIANT v;
  ::VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);

  CountingDispatch object;
  // Raises the count to 2; this second reference is the one the variant owns, and VariantClear
  // gives it back, leaving 1.
  object.AddRef();
  v.vt = VT_DISPATCH;
  v.pdispVal = &object;
  EXPECT_EQ(::VariantClear(&v), S_OK);
  EXPECT_EQ(object.refs, 1u);
  EXPECT_EQ(v.vt, VT_EMPTY);

  IDispatch* held = &object;
  // By reference the variant merely points at the local pointer and owns no count. A release here
  // would take the count from 1 to 0.
  v.vt = VT_BYREF | VT_DISPATCH;
  v.ppdispVal = &held;
  ::VariantClear(&v);
  EXPECT_EQ(object.refs, 1u);

  v.vt = VT_BSTR;
  v.bstrVal = ::SysAllocString(u"x");
  EXPECT_EQ(::VariantClear(&v), S_OK);  // freed; the sanitizer builds see a leak otherwise
  EXPECT_EQ(::VariantClear(nullptr), E_INVALIDARG);
}

// A class id needs both braces, its dashes in place, hexadecimal digits of either case and nothing
// after the closing brace. Program ids are matched without regard to case, but the version at the
// end counts.
TEST(ClassIdTest, ReadsBracedClassIdsAndKnownProgramIds) {
  struct Case {
    const char16_t* text;
    bool program;
    HRESULT result;
  };
  const Case cases[] = {
      {u"{8856F961-340A-11D0-A96B-00C04FD705A2}", false, S_OK},
      {u"{8856f961-340a-11d0-a96b-00c04fd705a2}", false, S_OK},
      {u"8856F961-340A-11D0-A96B-00C04FD705A2", false, CO_E_CLASSSTRING},
      {u"{8856F961-340A-11D0-A96B-00C04FD705A2", false, CO_E_CLASSSTRING},
      {u"{8856F961-340A-11D0-A96B-00C04FD705A2} ", false, CO_E_CLASSSTRING},
      {u"{8856F961-340A-11D0-A96B00C04FD705A2}", false, CO_E_CLASSSTRING},
      {u"{8856F96G-340A-11D0-A96B-00C04FD705A2}", false, CO_E_CLASSSTRING},
      {u"", false, CO_E_CLASSSTRING},
      {u"Shell.Explorer.2", true, S_OK},
      {u"shell.explorer.2", true, S_OK},
      {u"Shell.Explorer.3", true, CO_E_CLASSSTRING},
  };
  for (const Case& c : cases) {
    CLSID clsid{};
    // The flag picks the function, so both kinds of text share one table and one expected result.
    const HRESULT hr = c.program ? ::CLSIDFromProgID(c.text, &clsid) : ::CLSIDFromString(c.text, &clsid);
    // Copying each 16-bit unit into a char loses nothing because the texts in the table are ASCII.
    EXPECT_EQ(hr, c.result) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    if (hr == S_OK) {
      EXPECT_EQ(clsid, CLSID_WebBrowser);
    }
  }
  // Stands apart from the table because the loop expects a successful case to give
  // CLSID_WebBrowser.
  CLSID clsid{};
  EXPECT_EQ(::CLSIDFromString(u"{00000000-0000-0000-0000-000000000000}", &clsid), S_OK);
  EXPECT_EQ(clsid, IID_NULL);
}

}  // namespace
