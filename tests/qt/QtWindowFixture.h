// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window on the Qt host in front of a scripted desktop, with a
// program folder of its own that goes when the test ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CMainDialog.h"
#include "qt/DialogWindow.h"
#include "qt/QtHost.h"
#include "tests/qt/ScriptedDesktop.h"

template <class HostType = QtHost>
class QtMainWindowTest : public ::testing::Test {
protected:
    // name: what the folder is called after, besides the process
    explicit QtMainWindowTest(const std::string& name)
        : folder((std::filesystem::temp_directory_path() / ("quendrix-" + name + "-" + std::to_string(::getpid())))
                     .string()) {
        folder += '/';
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        host.programFolder = folder;
        dlg = std::make_unique<CMainDialog>(host);
        window = host.Show(*dlg);
    }
    ~QtMainWindowTest() override {
        window.reset();
        dlg.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::filesystem::remove_all(folder);
    }

    std::string folder;
    ScriptedDesktop desktop;
    HostType host{&desktop};
    std::unique_ptr<CMainDialog> dlg;
    std::unique_ptr<DialogWindow> window;
};
