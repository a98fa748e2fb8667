// The account's own folders: the home folder, the XDG base folders under it,
// and folders made for the account's data.
#pragma once

#include <string>

namespace platform::core {

// $HOME when it is set and not empty, else the home folder the password
// database gives the account; empty when neither has one.
std::string HomeFolder();

// An XDG base folder: the variable when it holds an absolute path (a
// relative one is invalid by the XDG base directory rules), else
// fallbackUnderHome under HomeFolder(); empty without a home folder.
std::string XdgBaseFolder(const char* variable, const char* fallbackUnderHome);

// Makes path and every missing folder above it readable by the account
// alone (0700), as the XDG base directory rules ask of the folders they
// name. Folders that exist already are left as they are. True when path is a
// folder afterwards.
bool MakePrivateFolders(const std::string& path);

}  // namespace platform::core
