// Compiled into a library that has no sources of its own yet.
