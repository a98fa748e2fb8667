// Variables the program sets for itself and for the engine processes it
// starts, kept out of the environment of the programs it opens for the user.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Sets name=value for this process and every process it starts from now on,
// unless the variable is set already: a value the user gave wins. Call it
// before the process starts other threads.
void SetProgramVariable(const char* name, const char* value);

// The process's environment without the variables SetProgramVariable added:
// what a program opened for the user (ShellExecuteW) is started with.
std::vector<std::string> UserEnvironment();

}  // namespace platform
