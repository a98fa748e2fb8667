/*
 * Packs the files of one folder into a ZIP archive in memory, in the order a list file gives. The
 * list is read and checked first, then the folder is listed and the two sets of names are compared
 * both ways. Only when they agree exactly, letter case included, are the files read and handed to
 * ZipWriter. A failure at any step leaves the archive empty and a message in error.
 */
#include "tools/SkinPacker.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "tools/ZipWriter.h"

namespace fs = std::filesystem;

namespace {

// Only ASCII letters change, whatever the locale; that is enough because ReadOrder lets a name
// through IsPlainName first.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Refusing separators and the two dot names keeps folder / name from meaning a file in a
// subfolder, the folder itself or its parent.
bool IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x7F && c != '/' && c != '\\';
  });
}

bool ReadOrder(const fs::path& file, std::vector<std::string>& names, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read " + file.string();
    return false;
  }
  // The package is searched without regard to letter case and the first match
  // wins, so of two names that differ only in case the second could never be
  // found.
  std::set<std::string> seen;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::string where = file.string() + ":" + std::to_string(number) + ": ";
    if (!IsPlainName(line)) {
      error = where + "\"" + line + "\" is not a plain ASCII file name";
      return false;
    }
    if (!seen.insert(Lower(line)).second) {
      error = where + "\"" + line + "\" is listed twice (letter case is not significant)";
      return false;
    }
    names.push_back(line);
  }
  // getline ends the loop both at the end of the file and on a read error; only bad() tells them
  // apart.
  if (in.bad()) {
    error = "cannot read " + file.string();
    return false;
  }
  return true;
}

bool ReadBytes(const fs::path& file, std::vector<unsigned char>& bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

bool PackSkin(const fs::path& folder, const fs::path& orderFile, std::vector<unsigned char>& archive,
              std::string& error) {
  archive.clear();
  error.clear();
  std::vector<std::string> order;
  if (!ReadOrder(orderFile, order, error)) return false;

  std::error_code ec;
  std::set<std::string> present;
  fs::directory_iterator it(folder, ec);
  // A failed open or step sets ec and ends the loop, so the check after it covers both.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code typeError;
    // A subfolder fails here, and so does an entry whose type cannot be read, as the call then
    // returns false.
    if (!it->is_regular_file(typeError)) {
      error = (folder / name).string() + " is not a plain file";
      return false;
    }
    present.insert(name);
  }
  if (ec) {
    error = "cannot list " + folder.string() + ": " + ec.message();
    return false;
  }

  const std::set<std::string> listed(order.begin(), order.end());
  // Mismatches are gathered, one per line, so that one run reports them all.
  for (const std::string& name : order)
    if (!present.count(name)) error += orderFile.string() + " lists " + name + ", which is not in " + folder.string() + "\n";
  for (const std::string& name : present)
    if (!listed.count(name)) error += (folder / name).string() + " is not listed in " + orderFile.string() + "\n";
  if (!error.empty()) {
    // Drops the last newline, leaving the message without one like the others.
    error.pop_back();
    return false;
  }

  ZipWriter zip;
  for (const std::string& name : order) {
    std::vector<unsigned char> bytes;
    if (!ReadBytes(folder / name, bytes)) {
      error = "cannot read " + (folder / name).string();
      return false;
    }
    if (!zip.Add(name, bytes)) {
      error = "cannot pack " + name;
      return false;
    }
  }
  archive = zip.Finish();
  // Even an archive without members has an end record, so an empty result can only mean that the
  // size limit was passed.
  if (archive.empty()) {
    error = "the skin is too large for a ZIP archive";
    return false;
  }
  return true;
}
