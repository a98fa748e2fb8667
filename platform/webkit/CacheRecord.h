// Reading the records of WebKit's on-disk HTTP cache (its "network cache"):
// each record file starts with the cache format version and the record's
// key, whose identifier is the address the record was stored for.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace platform::webkit {

// The address a record was stored for, read from the start of the record's
// bytes; nothing when they do not hold a record key.
std::optional<std::string> CacheRecordUrl(const unsigned char* bytes, std::size_t size);
std::optional<std::string> CacheRecordUrl(const std::filesystem::path& record);

// A record file's name: 40 hexadecimal digits (the key's hash).
bool IsCacheRecordName(const std::string& name);

}  // namespace platform::webkit
