// Loaded into the launcher with LD_PRELOAD: holds every bind() of a
// single-instance guard's socket back for a while, as a busy machine may
// stall a start between finding no running instance and creating its guard.
// Starts at the same moment then all find no instance, and all but one of
// them meet a guard that exists already when they create theirs.
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <cstring>
#include <ctime>

extern "C" int bind(int fd, const struct sockaddr* address, socklen_t length) {
  using Bind = int (*)(int, const struct sockaddr*, socklen_t);
  static const Bind real = reinterpret_cast<Bind>(dlsym(RTLD_NEXT, "bind"));
  static constexpr char kGuard[] = "microclient/mutex/";
  constexpr size_t kPath = offsetof(struct sockaddr_un, sun_path);
  if (address && address->sa_family == AF_UNIX && length >= kPath + 1 + sizeof kGuard - 1) {
    const char* path = reinterpret_cast<const struct sockaddr_un*>(address)->sun_path;
    if (path[0] == 0 && std::memcmp(path + 1, kGuard, sizeof kGuard - 1) == 0) {
      const timespec pause{3, 0};
      nanosleep(&pause, nullptr);
    }
  }
  return real(fd, address, length);
}
