/*
 * Sets environment variables for the program's own use and keeps them out of the list given as the
 * user's environment, by remembering the names it added.
 */
#include "platform/environment.h"

#include <cstdlib>
#include <cstring>
#include <set>

extern char** environ;

namespace platform {

namespace {

std::set<std::string>& AddedNames() {
  static auto* names = new std::set<std::string>;
  return *names;
}

}  // namespace

void SetProgramVariable(const char* name, const char* value) {
  if (std::getenv(name) != nullptr) return;
  // A variable the user had already set is not recorded, so it stays listed.
  if (setenv(name, value, 0) == 0) AddedNames().insert(name);
}

std::vector<std::string> UserEnvironment() {
  std::vector<std::string> result;
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    const std::string name(*entry, equals ? static_cast<std::size_t>(equals - *entry) : std::strlen(*entry));
    if (!AddedNames().count(name)) result.emplace_back(*entry);
  }
  return result;
}

}  // namespace platform
