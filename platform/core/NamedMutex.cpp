// Named mutexes as abstract Unix sockets. A process holds a name by keeping a
// socket bound to it; the kernel frees the name when the socket closes, which
// includes every way a process can end, so a crashed instance never leaves a
// stale guard behind. Abstract names are visible to every process in the
// network namespace, so the user's id is part of the name.
#include <glib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/Kernel.h"
#include "platform/core/NamedMutex.h"

namespace platform::core {

std::string DisplaySessionName(std::string_view display) {
  const std::string raw(display);
  std::string_view protocol;
  if (const size_t slash = display.rfind('/'); slash != std::string_view::npos) {
    protocol = display.substr(0, slash);
    display.remove_prefix(slash + 1);
  }
  const size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) return raw;
  const std::string_view host = display.substr(0, colon);
  std::string_view digits = display.substr(colon + 1);
  if (const size_t dot = digits.find('.'); dot != std::string_view::npos) {
    const std::string_view screen = digits.substr(dot + 1);
    if (screen.empty() || screen.find_first_not_of("0123456789") != std::string_view::npos) return raw;
    digits = digits.substr(0, dot);
  }
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return raw;
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);

  const bool local = host.empty() || host == "unix" || protocol == "unix";
  std::string name;
  if (!local) {
    for (char c : host) name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return name + ":" + std::string(digits);
}

}  // namespace platform::core

namespace {

using platform::core::InsertHandle;
using platform::core::KernelObject;

class MutexObject final : public KernelObject {
 public:
  // fd is the socket that holds the name, or -1 for an unnamed mutex and for
  // a handle to a mutex another process holds.
  explicit MutexObject(int fd) : fd_(fd) {}
  ~MutexObject() override {
    if (fd_ >= 0) close(fd_);
  }
  MutexObject(const MutexObject&) = delete;
  MutexObject& operator=(const MutexObject&) = delete;

 private:
  int fd_;
};

// The mutex name can be any UTF-16 text up to Windows' limits, far more than
// the 107 bytes of an abstract socket name, and must map to it without
// collisions: its SHA-256 digest does both.
socklen_t MutexAddress(std::u16string_view name, sockaddr_un* addr) {
  gchar* digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(name.data()),
                                              name.size() * sizeof(char16_t));
  // A local name belongs to one desktop session, as on Windows: the user and
  // the display the process shows its windows on.
  const char* display = std::getenv("DISPLAY");
  std::string session = std::to_string(getuid()) + "/" + platform::core::DisplaySessionName(display ? display : "");
  gchar* sessionDigest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, session.c_str(), -1);
  std::string path = "microclient/mutex/" + std::string(sessionDigest, 16) + "/" + digest;
  g_free(sessionDigest);
  g_free(digest);
  std::memset(addr, 0, sizeof(*addr));
  addr->sun_family = AF_UNIX;
  // A leading NUL puts the name in the abstract namespace; nothing on disk.
  std::memcpy(addr->sun_path + 1, path.data(), path.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
}

}  // namespace

HANDLE CreateMutexW(void* /*securityAttributes*/, BOOL /*initialOwner*/, LPCWSTR name) {
  if (name == nullptr || *name == 0) {
    SetLastError(ERROR_SUCCESS);
    return InsertHandle(std::make_unique<MutexObject>(-1));
  }
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  sockaddr_un addr;
  socklen_t len = MutexAddress(name, &addr);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0) {
    SetLastError(ERROR_SUCCESS);
    return InsertHandle(std::make_unique<MutexObject>(fd));
  }
  const int error = errno;
  close(fd);
  if (error == EADDRINUSE) {
    // As on Windows, creating an existing mutex opens it.
    SetLastError(ERROR_ALREADY_EXISTS);
    return InsertHandle(std::make_unique<MutexObject>(-1));
  }
  SetLastError(ERROR_ACCESS_DENIED);
  return nullptr;
}

HANDLE OpenMutexW(DWORD /*access*/, BOOL /*inherit*/, LPCWSTR name) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (*name == 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // Connecting a datagram socket only checks that the name is bound; unlike
  // binding a probe, it never makes a concurrent CreateMutexW fail.
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  sockaddr_un addr;
  socklen_t len = MutexAddress(name, &addr);
  int rc = connect(fd, reinterpret_cast<const sockaddr*>(&addr), len);
  const int error = errno;
  close(fd);
  if (rc == 0 || error == EPROTOTYPE) return InsertHandle(std::make_unique<MutexObject>(-1));
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}
