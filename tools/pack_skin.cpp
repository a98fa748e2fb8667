// Build-time tool: packs a skin folder into the skin package.
//
//   pack_skin OUT.zip SKIN_DIR ORDER_FILE
//
// ORDER_FILE names every file of SKIN_DIR once, one name per line, in the
// order the members are to stand in the archive; a lookup takes the first
// match, so the order is part of the package. A name without a file, or a
// file without a name, is an error, so that a skin cannot lose or gain a
// member unnoticed. Every member is deflated with a fixed timestamp: the same
// folder always gives the same archive.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/SkinPacker.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: pack_skin OUT.zip SKIN_DIR ORDER_FILE\n";
    return 2;
  }
  const fs::path output = argv[1];
  std::vector<unsigned char> archive;
  std::string error;
  if (!PackSkin(argv[2], argv[3], archive, error)) {
    std::cerr << "pack_skin: " << error << "\n";
    return 1;
  }

  // Written beside the target and renamed over it, so that a failed run never
  // leaves a half-written package that the build would take as up to date.
  const fs::path temporary = output.string() + ".tmp";
  std::error_code ec;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    out.close();
    if (!out) {
      fs::remove(temporary, ec);
      std::cerr << "pack_skin: cannot write " << temporary.string() << "\n";
      return 1;
    }
  }
  fs::rename(temporary, output, ec);
  if (ec) {
    fs::remove(temporary, ec);
    std::cerr << "pack_skin: cannot write " << output.string() << ": " << ec.message() << "\n";
    return 1;
  }
  return 0;
}
