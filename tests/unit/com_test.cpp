// Apartments, class creation and the shell link's interfaces.
#include <gtest/gtest.h>

#include <thread>

#include "platform/com.h"
#include "platform/com_registry.h"

namespace {

// CoInitialize counts per thread. Two calls are made here, so creation still works after the first
// CoUninitialize and is refused again only after the second.
TEST(Com, CreationNeedsAnApartmentOfThisThread) {
  // The pointer starts non-null, so the null check below proves that the failing call wrote to it.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, &object),
            CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);

  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  // S_FALSE is a success code too and needs its own CoUninitialize, which is why the test makes
  // two.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  HRESULT other = S_OK;
  // The new thread has not called CoInitialize itself. Joining before the check makes its write to
  // other visible here.
  std::thread([&] {
    void* o = nullptr;
    other = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, &o);
  }).join();
  EXPECT_EQ(other, CO_E_NOTINITIALIZED);

  CoUninitialize();
  IUnknown* unknown = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&unknown)),
            S_OK);
  // The object is given up while the apartment is still open; the last CoUninitialize follows.
  unknown->Release();
  CoUninitialize();
  EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
            CO_E_NOTINITIALIZED);
}

// SetUp insists on S_OK, not S_FALSE, so a test that leaves this thread initialised makes the next
// fixture test fail at once.
class ComTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(ComTest, ShellLinkInterfaces) {
  IShellLinkW* link = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                             reinterpret_cast<void**>(&link)),
            S_OK);
  IPersistFile* file = nullptr;
  // Each successful QueryInterface adds a reference: link holds one, then file, a and b bring the
  // count to four.
  ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
  // COM identity: IUnknown is the same pointer from every interface.
  IUnknown* a = nullptr;
  IUnknown* b = nullptr;
  ASSERT_EQ(link->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a)), S_OK);
  ASSERT_EQ(file->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b)), S_OK);
  EXPECT_EQ(a, b);
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(file->QueryInterface(IID_NULL, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);

  // Eight units hold seven characters and the terminator, so the longer path comes back cut to
  // "/opt/ga".
  WCHAR path[8] = {};
  EXPECT_EQ(link->SetPath(u"/opt/game/microclient"), S_OK);
  EXPECT_EQ(link->GetPath(path, 8), S_OK);
  EXPECT_EQ(std::u16string(path), u"/opt/ga");

  // Four references are held; the object lives until the last goes.
  EXPECT_EQ(a->Release(), 3u);
  EXPECT_EQ(b->Release(), 2u);
  EXPECT_EQ(file->Release(), 1u);
  EXPECT_EQ(link->AddRef(), 2u);
  EXPECT_EQ(link->Release(), 1u);
  EXPECT_EQ(link->Release(), 0u);
}

// The test owns this object on its stack, so Release only counts and must not delete. The count
// starts at 0, and each successful QueryInterface adds one.
struct Counter final : IUnknown {
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid != IID_IUnknown) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  ULONG references = 0;
};

TEST_F(ComTest, RegisteredClasses) {
  const CLSID clsid = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);

  Counter counter;
  // The lambda holds counter by reference, so the registration has to be withdrawn before counter
  // goes out of scope.
  platform::RegisterComClass(clsid, [&](REFIID iid, void** out) { return counter.QueryInterface(iid, out); });
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, &object), S_OK);
  EXPECT_EQ(object, &counter);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, &object), E_NOINTERFACE);
  // One creation succeeded and one was refused, so exactly one reference remains: a refusal adds
  // none, and creation leaves no extra one behind.
  EXPECT_EQ(counter.references, 1u);

  // A null factory withdraws the class, and creation reports it as unregistered again.
  platform::RegisterComClass(clsid, nullptr);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
}

}  // namespace
