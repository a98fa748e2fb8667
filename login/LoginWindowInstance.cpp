/*
 * Keeps a single login window, created on first demand, in a file-local slot that never deletes
 * it.
 */
#include "login/LoginWindowInstance.h"

#include <new>

#include "login/MicroClientLogin.h"

namespace {
CMicroClientLogin* g_instance = nullptr;
}  // namespace

CMicroClientLogin* LoginWindowInstance() {
  if (!g_instance) g_instance = new (std::nothrow) CMicroClientLogin();
  return g_instance;
}

void ForgetLoginWindowInstance() { g_instance = nullptr; }
