// A headless window system with the launcher's process state reset around
// each test.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "config/ClientConfig.h"
#include "app/startup/Startup.h"
#include "login/MicroClientLogin.h"
#include "login/LoginWindowInstance.h"
#include "platform/headless/HeadlessPresenter.h"
#include "platform/resources.h"
#include "ui/PaintManagerUI.h"
#include "ui/UIProcess.h"

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Single-instance guards belong to a display session; each test process
    // is a session of its own, so tests running side by side (and a real
    // launcher on this machine) never see each other's guard.
    ::setenv("DISPLAY", ("headless-" + std::to_string(::getpid())).c_str(), 1);
    presenter_ = std::make_unique<platform::headless::HeadlessPresenter>();
    ResetClientConfig();
    ForgetLoginWindowInstance();
    UIProcess::Reset();
    CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    CPaintManagerUI::SetResourceDll(::GetModuleHandleW(nullptr));
  }

  void TearDown() override {
    presenter_.reset();
    platform::OverrideResources(nullptr);
    ResetClientConfig();
    ForgetLoginWindowInstance();
    UIProcess::Reset();
  }

  platform::headless::HeadlessPresenter& screen() { return *presenter_; }

  // Runs the kit's message loop until the queue is empty, with the kit's
  // pre-translation of keys.
  platform::headless::PumpResult Pump() {
    presenter_->SetPreTranslate([](const MSG& msg) { return UIProcess::TranslateMessage(&msg); });
    return presenter_->Pump();
  }

  // Runs the program; each step runs once when the loop is idle, then the
  // login window is closed the way the desktop closes it.
  int Run(std::vector<std::function<void()>> steps) {
    size_t next = 0;
    bool closing = false;
    presenter_->SetIdleHandler([&] {
      if (next < steps.size()) {
        steps[next++]();
        return true;
      }
      if (closing || platform::AllWindows().empty()) return false;
      closing = true;
      ::PostMessageW(LoginWindowInstance()->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    });
    return RunMicroClient(::GetModuleHandleW(nullptr));
  }

  std::unique_ptr<platform::headless::HeadlessPresenter> presenter_;
};
