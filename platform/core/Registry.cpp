// The per-machine Run key as the XDG autostart folder: each string value is a
// desktop entry that the desktop starts when a user logs on.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/DesktopEntry.h"
#include "platform/utf.h"
#include "platform/winreg.h"

namespace {

constexpr std::u16string_view kRunKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr LSTATUS kErrorWriteFault = 29;

struct OpenKey {
  std::string folder;  // the autostart folder, without a trailing slash
  bool writable = false;
};

struct Keys {
  std::mutex lock;
  std::unordered_map<HKEY, OpenKey> open;
  // Never reused, so a closed key's handle is refused.
  std::uintptr_t next = 0x1000;
};

Keys& OpenKeys() {
  static auto* keys = new Keys;
  return *keys;
}

// HKEY_CLASSES_ROOT to HKEY_CURRENT_CONFIG: roots that hold nothing here.
bool IsPredefinedKey(HKEY key) {
  const auto value = reinterpret_cast<std::uintptr_t>(key);
  return value >= 0x80000000 && value <= 0x80000005;
}

bool SameKeyPath(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The first absolute entry of XDG_CONFIG_DIRS (relative entries are invalid
// by the XDG base directory rules), or /etc/xdg.
std::string AutostartFolder() {
  std::string first;
  if (const char* dirs = std::getenv("XDG_CONFIG_DIRS")) {
    std::string list = dirs;
    for (size_t start = 0; start <= list.size();) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      std::string entry = list.substr(start, end - start);
      if (!entry.empty() && entry[0] == '/') {
        first = entry;
        break;
      }
      start = end + 1;
    }
  }
  if (first.empty()) first = "/etc/xdg";
  while (first.size() > 1 && first.back() == '/') first.pop_back();
  return (first == "/" ? "" : first) + "/autostart";
}

bool IsWritableFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

LSTATUS FromErrno(int error) {
  return error == EACCES || error == EPERM || error == EROFS ? static_cast<LSTATUS>(ERROR_ACCESS_DENIED)
                                                             : kErrorWriteFault;
}

// Writes the file under a temporary name in the same folder and renames it
// over the old one, so readers see the old entry or the new one, never a
// part, and a failure leaves nothing behind.
LSTATUS ReplaceFile(const std::string& folder, const std::string& name, const std::string& content) {
  std::string temporary = folder + "/." + name + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  // Every user's session reads the per-machine folder.
  bool ok = fchmod(fd, 0644) == 0;
  for (size_t done = 0; ok && done < content.size();) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  int error = errno;
  if (close(fd) != 0 && ok) ok = false, error = errno;
  if (ok && rename(temporary.c_str(), (folder + "/" + name).c_str()) == 0) return ERROR_SUCCESS;
  if (ok) error = errno;
  unlink(temporary.c_str());
  return FromErrno(error);
}

}  // namespace

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD /*options*/, REGSAM access, HKEY* result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Keys& keys = OpenKeys();
  std::lock_guard<std::mutex> guard(keys.lock);
  const std::u16string_view sub = subKey ? std::u16string_view(subKey) : std::u16string_view();
  bool isRun = false;
  if (key == HKEY_LOCAL_MACHINE) {
    isRun = SameKeyPath(sub, kRunKey);
  } else if (keys.open.count(key)) {
    isRun = sub.empty();  // the Run key has no subkeys
  } else if (!IsPredefinedKey(key)) {
    return ERROR_INVALID_HANDLE;
  }
  if (!isRun) return ERROR_FILE_NOT_FOUND;

  OpenKey opened;
  opened.folder = AutostartFolder();
  if (access & KEY_SET_VALUE) {
    if (!IsWritableFolder(opened.folder)) {
      mkdir(opened.folder.c_str(), 0755);
      if (!IsWritableFolder(opened.folder)) return ERROR_ACCESS_DENIED;
    }
    opened.writable = true;
  }
  auto handle = reinterpret_cast<HKEY>(keys.next);
  keys.next += 4;
  keys.open.emplace(handle, std::move(opened));
  *result = handle;
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  OpenKey target;
  {
    Keys& keys = OpenKeys();
    std::lock_guard<std::mutex> guard(keys.lock);
    auto it = keys.open.find(key);
    if (it == keys.open.end()) return key == HKEY_LOCAL_MACHINE ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE;
    target = it->second;
  }
  if (!target.writable) return ERROR_ACCESS_DENIED;
  // Only a command line can become a desktop entry.
  if (reserved != 0 || type != REG_SZ || data == nullptr || size < 2 || size % 2 != 0) return ERROR_INVALID_PARAMETER;
  if (valueName == nullptr || *valueName == 0) return ERROR_INVALID_PARAMETER;

  std::u16string text(size / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  const size_t end = text.find(u'\0');
  if (end == std::u16string::npos) return ERROR_INVALID_PARAMETER;
  text.resize(end);

  // Unpaired surrogates have no UTF-8 form; the conversion would silently
  // name another file or program.
  const std::u16string_view name(valueName);
  if (!platform::IsValidUtf16(name) || !platform::IsValidUtf16(text)) return ERROR_INVALID_PARAMETER;

  std::vector<std::string> argv;
  for (const std::u16string& arg : platform::core::SplitWindowsCommandLine(text))
    argv.push_back(platform::Utf16ToUtf8(arg));
  const std::string utf8Name = platform::Utf16ToUtf8(name);
  const std::optional<std::string> file = platform::core::EntryFileName(utf8Name);
  const std::optional<std::string> entry = platform::core::AutostartEntry(utf8Name, argv);
  if (!file || !entry) return ERROR_INVALID_PARAMETER;
  return ReplaceFile(target.folder, *file, *entry);
}

LSTATUS RegCloseKey(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  Keys& keys = OpenKeys();
  std::lock_guard<std::mutex> guard(keys.lock);
  return keys.open.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
