// The shell link object. Its file is a symbolic link to the target, the
// natural shortcut on Linux: file managers show and open the target.
#include "platform/core/ShellLink.h"

#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>

#include "platform/core/ComObject.h"
#include "platform/core/Kernel.h"

namespace {

constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005);
constexpr HRESULT kPathNotFound = static_cast<HRESULT>(0x80070003);

HRESULT FromErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return kAccessDenied;
    case ENOENT:
    case ENOTDIR:
      return kPathNotFound;
    default:
      return E_FAIL;
  }
}

class ShellLink final : public platform::core::ComObject<IShellLinkW, IPersistFile> {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IShellLinkW) return platform::core::Hand<IShellLinkW>(this, object);
    if (riid == IID_IPersistFile) return platform::core::Hand<IPersistFile>(this, object);
    return E_NOINTERFACE;
  }

  HRESULT SetPath(LPCWSTR path) override {
    if (path == nullptr) return E_INVALIDARG;
    target_ = path;
    return S_OK;
  }

  HRESULT GetPath(LPWSTR path, int size) override {
    if (path == nullptr || size <= 0) return E_INVALIDARG;
    const size_t n = std::min(target_.size(), static_cast<size_t>(size - 1));
    target_.copy(path, n);
    path[n] = 0;
    return target_.empty() ? S_FALSE : S_OK;
  }

  // The link is made under a temporary name beside the file and renamed
  // over it, so an existing file or link of that name is replaced in one
  // step and a failure leaves it as it was.
  HRESULT Save(LPCWSTR fileName, BOOL /*remember*/) override {
    if (fileName == nullptr || *fileName == 0) return E_INVALIDARG;
    if (target_.empty()) return E_FAIL;
    const std::string path = platform::core::PathFromUtf16(fileName);
    const std::string target = platform::core::PathFromUtf16(target_);
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) return E_INVALIDARG;

    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
      const std::string temporary = folder + "." + base + "." + std::to_string(random()) + ".tmp";
      if (symlink(target.c_str(), temporary.c_str()) != 0) {
        if (errno == EEXIST) continue;
        return FromErrno(errno);
      }
      if (rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        return FromErrno(error);
      }
      return S_OK;
    }
    return E_FAIL;
  }

 private:
  ~ShellLink() override = default;

  std::u16string target_;
};

}  // namespace

namespace platform::core {

HRESULT CreateShellLink(REFIID iid, void** object) {
  auto* link = new ShellLink;
  HRESULT hr = link->QueryInterface(iid, object);
  link->Release();
  return hr;
}

}  // namespace platform::core
