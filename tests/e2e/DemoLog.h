// The helper programs of the end-to-end tests write one line per event;
// the tests read them (harness.OutputLines).
#pragma once

#include <cstdarg>
#include <cstdio>

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
