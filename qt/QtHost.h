// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real platform: Qt windows, timers, boxes and file dialogs, the clock,
// and the Linux ports.
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Host.h"
#include "platform/linux/LinuxDevices.h"
#include "platform/linux/LinuxPortIo.h"

class Desktop;
class DialogWindow;
class TickTimer;
class QWidget;
struct ProgramFolders;

class QtHost : public Host {
public:
    // desktop: who runs boxes and file dialogs and opens documents; the real
    // desktop when null. It must outlive the host.
    explicit QtHost(Desktop* desktop = nullptr);
    ~QtHost() override;

    // ---- Host ----
    int MessageBox(Dialog* owner, const std::string& text, const std::string& caption, MsgIcon icon,
                   MsgButtons buttons) override;
    int RunModal(Dialog& dlg, Dialog* owner) override;
    void ShowModeless(Dialog& dlg, Dialog* owner) override;
    void EndModal(Dialog& dlg, int result) override;
    void SetTimer(Dialog& dlg, int id, unsigned ms) override;
    void SetTimerFromDue(Dialog& dlg, int id, unsigned ms) override;
    void KillTimer(Dialog& dlg, int id) override;
    void DialogGone(Dialog& dlg) override;
    void SleepMs(unsigned ms) override;
    void SleepUntil(int64_t counter) override;
    std::optional<int64_t> QueryCounter() override;
    std::optional<int64_t> QueryFrequency() override;
    LocalTime Now() override;
    std::string ExecutableFolder() override;
    std::string SettingsFolder() override;
    std::string WorkingFolder() override;
    std::optional<std::string> FileDialog(Dialog* owner, const FileDialogRequest& req) override;
    bool OpenDocument(const std::string& path, std::string& reason) override;
    PortIo& Ports() override { return ports_; }
    DeviceOpeners& Devices() override { return devices_; }
    // PNG at the screen's pixel ratio, SVG at its resolution.
    std::optional<std::string> DrawnImage(Dialog& dlg, int id, ImageFormat format) override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& text) override;
    // A busy pointer and the text in a bar across the foot of the active
    // window, painted at once (no event is handled while the program waits).
    void ShowBusy(const std::string& text) override;
    void EndBusy() override;
    // The busy bar's text while one is shown, for tests.
    QString BusyText() const;

    // Builds the dialog's window, initialises the dialog and shows the window
    // without a modal run. The window must go before the dialog does.
    std::unique_ptr<DialogWindow> Show(Dialog& dlg, Dialog* owner = nullptr);

    // ---- for tests ----
    // When set, replaces the folder of the running executable; the folder
    // rule still applies to it.
    std::string programFolder;
    bool TimerArmed(const Dialog& dlg, int id) const;

    // "Text (*.txt)|*.txt||" as Qt's name filters: "Text (*.txt)".
    static QStringList QtFilters(const std::string& filter);
    // The one extension a name filter names ("svg"); empty for none or several.
    static QString FilterExtension(const QString& filter);

private:
    int RunMainWindow(Dialog& dlg);
    static QWidget* WindowOf(Dialog* dlg);
    ProgramFolders Folders() const;
    std::unique_ptr<Desktop> ownDesktop_;
    Desktop* desktop_;
    std::map<std::pair<const Dialog*, int>, TickTimer*> timers_;
    TickTimer& TimerOf(Dialog& dlg, int id);  // made at its first use
    // Guarded: a window beside an owner goes with the owner's window.
    std::map<const Dialog*, QPointer<DialogWindow>> modeless_;
    LinuxPortIo ports_;
    LinuxDevices devices_;
    std::vector<std::string> busy_;  // nested busy texts, innermost last
    QPointer<QLabel> busyBar_;
    void PaintBusyBar(QWidget& window);
};

// What Ctrl+C in a message box puts on the clipboard: caption, text and the
// buttons' captions (three spaces apart), each between lines of dashes.
QString MessageBoxCopyText(const QString& caption, const QString& text, const QStringList& buttons);
