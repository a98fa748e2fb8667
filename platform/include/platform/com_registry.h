// The classes CoCreateInstance can create. The core registers the shell link
// itself; the program and the tests register the browser engine they link.
#pragma once

#include <functional>

#include "platform/com.h"

namespace platform {

// Creates a new object of the class and answers its interface iid, with one
// reference, in *object, as IClassFactory::CreateInstance does.
using ComClassFactory = std::function<HRESULT(REFIID iid, void** object)>;

// Makes clsid creatable in this process; registering a class again replaces
// its factory, and an empty factory removes the class.
void RegisterComClass(REFCLSID clsid, ComClassFactory factory);

}  // namespace platform
