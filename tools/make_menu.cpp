// Build-time tool: compiles a menu description into a menu resource.
//
//   make_menu OUT_FILE MENU_TXT
//
// The description's format is in tools/MenuCompiler.h.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/MenuCompiler.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_menu OUT_FILE MENU_TXT\n";
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::cerr << "make_menu: cannot read " << argv[2] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<unsigned char> menu;
  std::string error;
  if (!CompileMenu(text.str(), menu, error)) {
    std::cerr << argv[2] << ": " << error << "\n";
    return 1;
  }
  // Renamed into place, so that a failed run leaves no file the build would
  // take as up to date.
  const std::string temporary = std::string(argv[1]) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(menu.data()), static_cast<std::streamsize>(menu.size()));
    if (!out.flush()) {
      std::cerr << "make_menu: cannot write " << temporary << "\n";
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, argv[1], ec);
  if (ec) {
    std::cerr << "make_menu: cannot write " << argv[1] << ": " << ec.message() << "\n";
    return 1;
  }
  return 0;
}
