// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The host of the commands that run without a window (quendrix --check): boxes
// go to standard error, the clock and the ports are the real ones, the
// folders follow the same rule as the window's.
#include <iosfwd>

#include "platform/Host.h"
#include "platform/linux/LinuxDevices.h"
#include "platform/linux/LinuxPortIo.h"

class ConsoleHost : public Host {
public:
    explicit ConsoleHost(std::ostream& err) : err_(err) {}

    int MessageBox(Dialog* owner, const std::string& text, const std::string& caption, MsgIcon icon,
                   MsgButtons buttons) override;
    // No window is ever shown: a dialog asked for runs as cancelled.
    int RunModal(Dialog&, Dialog*) override { return IDCANCEL; }
    void EndModal(Dialog&, int) override {}
    void ShowModeless(Dialog&, Dialog*) override {}
    void SetTimer(Dialog&, int, unsigned) override {}
    void KillTimer(Dialog&, int) override {}
    void DialogGone(Dialog&) override {}
    void SleepMs(unsigned ms) override;
    void SleepUntil(int64_t counter) override;
    std::optional<int64_t> QueryCounter() override;
    std::optional<int64_t> QueryFrequency() override;
    LocalTime Now() override;
    std::string ExecutableFolder() override;
    std::string SettingsFolder() override;
    std::string WorkingFolder() override;
    std::optional<std::string> FileDialog(Dialog*, const FileDialogRequest&) override { return std::nullopt; }
    bool OpenDocument(const std::string&, std::string& reason) override;
    PortIo& Ports() override { return ports_; }
    DeviceOpeners& Devices() override { return devices_; }
    // The text on standard error, once per wait.
    void ShowBusy(const std::string& text) override;

private:
    std::ostream& err_;
    LinuxPortIo ports_;
    LinuxDevices devices_;
};
