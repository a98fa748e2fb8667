// FindResourceW and friends over the table compiled into the executable.
#include <atomic>

#include "platform/core/Kernel.h"
#include "platform/resources.h"
#include "platform/win32.h"

namespace platform {

// Executables that link a generated table get its strong definition; the
// rest (tools, some tests) have no resources.
__attribute__((weak)) const ResourceTable& LinkedResources() {
  static const ResourceTable empty{nullptr, 0};
  return empty;
}

namespace {
std::atomic<const ResourceTable*> g_override{nullptr};
}  // namespace

// The override is read afresh on each call, so a handle found under one table is checked against
// whichever table is current when it is loaded.
const ResourceTable& EmbeddedResources() {
  const ResourceTable* table = g_override.load();
  return table ? *table : LinkedResources();
}

// Only the pointer is kept, so the table must outlive its use here; null brings back the linked
// table.
void OverrideResources(const ResourceTable* table) { g_override.store(table); }

}  // namespace platform

namespace {

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// A string "#123" names the number 123, as in Win32.
bool ParseNumberName(LPCWSTR text, std::uint16_t* id) {
  if (text[0] != u'#' || text[1] == 0) return false;
  unsigned value = 0;
  for (LPCWSTR p = text + 1; *p; ++p) {
    if (*p < u'0' || *p > u'9') return false;
    value = value * 10 + (*p - u'0');
    // Checking after each digit keeps value at 655359 or less, so it cannot overflow: "#65535" is
    // accepted, while "#65536" is compared as an ordinary name.
    if (value > 0xFFFF) return false;
  }
  *id = static_cast<std::uint16_t>(value);
  return true;
}

// An entry with a null entryName is matched by its number alone, and one with a name by its text
// alone. Both "#123" and the integer 123 therefore reach an entry with id 123, but not one whose
// name is the text "#123".
bool Matches(LPCWSTR wanted, const char16_t* entryName, std::uint16_t entryId) {
  std::uint16_t id;
  if (IS_INTRESOURCE(wanted)) {
    id = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(wanted));
  } else if (!ParseNumberName(wanted, &id)) {
    if (entryName == nullptr) return false;
    const char16_t* a = wanted;
    const char16_t* b = entryName;
    while (*a && AsciiLower(*a) == AsciiLower(*b)) ++a, ++b;
    // Both strings must end together, or "ICON" would match "ICONS". The loop cannot run past
    // entryName, since its terminator differs from the nonzero character in wanted.
    return *a == 0 && *b == 0;
  }
  return entryName == nullptr && entryId == id;
}

// An HRSRC is the address of a table entry, so the range check against the current table turns
// away null and addresses outside it before a caller reads the entry.
const platform::ResourceEntry* EntryOf(HRSRC resource) {
  const platform::ResourceTable& table = platform::EmbeddedResources();
  auto* entry = reinterpret_cast<const platform::ResourceEntry*>(resource);
  if (table.entries == nullptr || entry < table.entries || entry >= table.entries + table.count) return nullptr;
  return entry;
}

}  // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (!platform::core::IsProgramModuleOrNull(module)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (name == nullptr || type == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const platform::ResourceTable& table = platform::EmbeddedResources();
  bool typeFound = false;
  for (std::size_t i = 0; i < table.count; ++i) {
    const platform::ResourceEntry& entry = table.entries[i];
    if (!Matches(type, entry.typeName, entry.typeId)) continue;
    // Kept so that a failed search can report a missing name under a known type apart from a
    // missing type.
    typeFound = true;
    if (Matches(name, entry.name, entry.nameId))
      return reinterpret_cast<HRSRC>(const_cast<platform::ResourceEntry*>(&entry));
  }
  SetLastError(typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  const platform::ResourceEntry* entry = EntryOf(resource);
  if (!platform::core::IsProgramModuleOrNull(module) || entry == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<unsigned char*>(entry->data);
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const platform::ResourceEntry* entry = EntryOf(resource);
  if (!platform::core::IsProgramModuleOrNull(module) || entry == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<DWORD>(entry->size);
}

// Resource data lives in the executable's read-only data, as on Windows;
// LockResource only hands the pointer back.
LPVOID LockResource(HGLOBAL data) { return data; }
