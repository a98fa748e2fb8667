// CompileMenu: the binary menu template (RT_MENU, version 0) of a menu
// description.
//
// The description has one item per line; blank lines and lines starting with
// '#' are ignored. An item's indentation (spaces) places it: lines indented
// more than a POPUP line are that popup's items, and items of one level stand
// at the same indentation.
//
//   POPUP "text"       a popup; its text in double quotes (\" and \\ escape)
//   40006 text         a command: its id (1-65535) and its text to the end of
//                      the line, or in double quotes
//   SEPARATOR          a separator line
//
// The tray menu, a menu bar with one popup without text:
//
//   POPUP ""
//     40006 Show the game
//     40007 Leave the game
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The template bytes, or false with a message naming the line in error.
bool CompileMenu(std::string_view description, std::vector<unsigned char>& out, std::string& error);
