// The table of resources compiled into the executable. tools/embed_resources
// generates it for the folder a build serves; an executable without one has
// no resources.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct ResourceEntry {
  const char16_t* typeName;  // null when the type is a number
  std::uint16_t typeId;
  const char16_t* name;  // null when the name is a number
  std::uint16_t nameId;
  std::uint16_t language;
  const unsigned char* data;
  std::size_t size;
};

struct ResourceTable {
  const ResourceEntry* entries;
  std::size_t count;
};

// The table tools/embed_resources generated for the executable; a weak empty
// table stands in when none is linked.
const ResourceTable& LinkedResources();
// The table FindResourceW reads: the linked one, unless a test put another
// in place.
const ResourceTable& EmbeddedResources();
// Tests may put another table in place (nullptr restores the embedded one).
void OverrideResources(const ResourceTable* table);

}  // namespace platform
