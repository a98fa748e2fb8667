// What a desktop makes of a desktop entry's Exec key, with GLib's own parts:
// the key file parser for the file's escapes, the field codes (%% is a
// percent sign, any other code stands for something the launch supplies and
// is dropped here, as it is when nothing is given), then GLib's shell-style
// argument parser.
#pragma once

#include <glib.h>

#include <optional>
#include <string>
#include <vector>

inline std::optional<std::vector<std::string>> ReadExecArguments(const std::string& entry) {
  GKeyFile* file = g_key_file_new();
  std::optional<std::vector<std::string>> result;
  if (g_key_file_load_from_data(file, entry.data(), entry.size(), G_KEY_FILE_NONE, nullptr)) {
    if (gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr)) {
      std::string expanded;
      for (const char* p = exec; *p; ++p) {
        if (*p == '%' && p[1]) {
          if (p[1] == '%') expanded += '%';
          ++p;
        } else {
          expanded += *p;
        }
      }
      g_free(exec);
      gchar** argv = nullptr;
      if (g_shell_parse_argv(expanded.c_str(), nullptr, &argv, nullptr)) {
        result.emplace();
        for (gchar** a = argv; *a; ++a) result->push_back(*a);
        g_strfreev(argv);
      }
    }
  }
  g_key_file_free(file);
  return result;
}
