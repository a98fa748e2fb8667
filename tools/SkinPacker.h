// PackSkin: the skin package of one skin folder, members in a given order.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Reads orderFile (one member name per line) and packs the files of folder
// in that order into a ZIP archive, every member deflated at the best
// compression. Fails with a message in error when a listed name has no file,
// a file of the folder is not listed, a name is listed twice (letter case
// aside) or is not a plain ASCII file name, or anything cannot be read.
bool PackSkin(const std::filesystem::path& folder, const std::filesystem::path& orderFile,
              std::vector<unsigned char>& archive, std::string& error);
