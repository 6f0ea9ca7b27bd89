// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A deterministic host: virtual clock and timers, recorded and scripted
// message boxes, scripted file and modal dialogs, a simulated port bus.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/Host.h"
#include "platform/linux/LinuxDevices.h"
#include "platform/testing/SimulatedPortBus.h"

struct RecordedBox {
    int ownerTemplate = 0;  // 0: no owner
    std::string text;
    std::string caption;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    int64_t atMs = 0;
};

// One tick that reached its dialog's handler.
struct DeliveredTick {
    const Dialog* dialog = nullptr;
    int dialogTemplate = 0;
    int id = 0;
    int64_t atNs = 0;  // virtual time when the handler started
    int64_t AtMs() const { return atNs / 1000000; }
};

struct BoxAnswer {
    int button = 0;          // 0: the box's first button
    unsigned advanceMs = 0;  // virtual time that passes while the box is open
    std::function<void()> whileOpen;
};

// What the user does in a file dialog: a name typed or picked (without a
// folder it is taken in the folder the dialog shows), or cancel; time may
// pass and other things happen while it is open. Plain strings and nullopt
// convert, so fileAnswers.push_back("x.txt") and push_back(std::nullopt) work.
struct FileAnswer {
    std::optional<std::string> path;  // nullopt: cancel
    unsigned advanceMs = 0;
    std::function<void()> whileOpen;

    FileAnswer() = default;
    FileAnswer(std::nullopt_t) {}
    FileAnswer(std::optional<std::string> p, unsigned advance = 0, std::function<void()> open = {})
        : path(std::move(p)), advanceMs(advance), whileOpen(std::move(open)) {}
    FileAnswer(std::string p) : path(std::move(p)) {}
    FileAnswer(const char* p) : path(std::string(p)) {}
};

struct RecordedFileDialog : FileDialogRequest {
    int ownerTemplate = 0;  // 0: no owner
    int64_t atMs = 0;
    // Answers the dialog turned down and stayed open: a file that must exist
    // and does not, or a folder (the dialog opens it instead).
    std::vector<std::string> refused;
    std::optional<std::string> result;
};

// A drawn control's picture asked for: the host paints it at imageSize
// and records the texts drawn.
struct RecordedImage {
    int dialogTemplate = 0;
    int id = 0;
    ImageFormat format = ImageFormat::Png;
    int w = 0, h = 0;
    std::vector<std::string> texts;
};

class TestHost : public Host {
public:
    explicit TestHost(std::string folder = {});
    ~TestHost() override;

    // ---- Host ----
    int MessageBox(Dialog* owner, const std::string& text, const std::string& caption, MsgIcon icon,
                   MsgButtons buttons) override;
    int RunModal(Dialog& dlg, Dialog* owner) override;
    void ShowModeless(Dialog& dlg, Dialog* owner) override;
    void EndModal(Dialog&, int) override {}
    void SetTimer(Dialog& dlg, int id, unsigned ms) override;
    void SetTimerFromDue(Dialog& dlg, int id, unsigned ms) override;
    void KillTimer(Dialog& dlg, int id) override;
    void DialogGone(Dialog& dlg) override;
    void SleepMs(unsigned ms) override;
    void SleepUntil(int64_t counter) override;
    std::optional<int64_t> QueryCounter() override;
    std::optional<int64_t> QueryFrequency() override;
    // The local time follows the virtual clock from localTime on.
    LocalTime Now() override;
    std::string ExecutableFolder() override { return folder_; }
    std::string SettingsFolder() override { return settingsFolder.empty() ? folder_ : settingsFolder; }
    std::string WorkingFolder() override { return workingFolder.empty() ? folder_ : workingFolder; }
    std::optional<std::string> FileDialog(Dialog* owner, const FileDialogRequest& req) override;
    bool OpenDocument(const std::string& path, std::string& reason) override;
    PortIo& Ports() override { return bus; }
    // The system's own devices, as the program's hosts open them: the real
    // chips, so tests reach the kernel's driver where one is, and the real
    // serial line (a simulator's pseudo-terminal). Serial devices are listed
    // from the tree at sysfsRoot (none while it is empty).
    DeviceOpeners& Devices() override {
        devices_.SysfsRoot = sysfsRoot;
        return devices_;
    }
    void ShowBusy(const std::string& text) override;
    void EndBusy() override;
    // Stands in for an image: "PNG 640x400" or "SVG ...", then the texts
    // drawn, one a line.
    std::optional<std::string> DrawnImage(Dialog& dlg, int id, ImageFormat format) override;

    // ---- driving ----
    // Opens a dialog as its window would be created, without a modal run.
    void Open(Dialog& dlg) { dlg.InitDialog(); }
    // Lets virtual time pass; due timer ticks are delivered in order. A timer
    // behaves as a real one: a handler that takes longer than the period gets
    // the next tick as soon as it returns, and missed periods are skipped
    // (next due = the later of due + period and delivery + period). Returns
    // once the time is over, even when a tick is overdue then.
    void AdvanceMs(int64_t ms);
    int64_t NowMs() const { return nowNs_ / 1000000; }
    int64_t NowNs() const { return nowNs_; }
    bool TimerArmed(const Dialog& dlg, int id) const;
    std::optional<unsigned> TimerPeriod(const Dialog& dlg, int id) const;

    // ---- scripts ----
    std::deque<BoxAnswer> boxAnswers;
    void Answer(BoxAnswer a) { boxAnswers.push_back(std::move(a)); }
    using ModalScript = std::function<void(Dialog&)>;
    void ScriptModal(int templateId, ModalScript script) { modalScripts_.push_back({templateId, std::move(script)}); }
    // One answer per try; none left: cancel.
    std::deque<FileAnswer> fileAnswers;

    // ---- records ----
    std::vector<RecordedBox> boxes;
    std::vector<int> modalRuns;      // template numbers, in order
    std::vector<int> modelessShows;  // template numbers, in order
    // Modeless dialogs shown and not yet gone; the test acts on them directly.
    std::vector<Dialog*> modelessOpen;
    std::vector<RecordedFileDialog> fileDialogs;
    std::vector<unsigned> sleeps;
    std::vector<int64_t> sleepsUntilNs;  // how long each SleepUntil waited
    // What went out on a serial line, and when on the virtual clock. The
    // line's bytes take their time on that clock, 10 bits a byte at the
    // line's 57600 baud, each way: a board's transfer lasts as it would.
    struct SerialWrite {
        int64_t ns;
        std::vector<uint8_t> bytes;
    };
    std::vector<SerialWrite> serialWrites;
    static constexpr int64_t kSerialByteNs = 10 * 1000000000LL / 57600;
    std::vector<std::string> openedDocuments;
    std::vector<DeliveredTick> ticks;    // every tick a handler got, in order
    std::vector<RecordedImage> images;   // pictures of drawn controls asked for
    std::vector<std::string> busyShown;  // every busy text shown, in order
    int busyDepth = 0;                   // busy texts shown and not yet ended
    SimulatedPortBus bus;

    // ---- settings ----
    bool counterFails = false;
    bool frequencyFails = false;
    bool imageFails = false;                       // DrawnImage gives nothing
    int imageWidth = 640, imageHeight = 400;       // a drawn control's size in its window
    LocalTime localTime{2026, 12, 15, 10, 30, 0};  // at virtual time 0
    std::string workingFolder;                     // empty: the program's folder
    std::string settingsFolder;                    // empty: the program's folder
    std::string sysfsRoot;                         // a folder shaped as /sys; empty: no serial devices

private:
    struct Timer {
        unsigned periodMs;
        int64_t dueNs;
        uint64_t serial;
    };
    std::map<std::pair<const Dialog*, int>, Timer> timers_;
    // the ticks being delivered, innermost last: which timer, when it was due
    std::vector<std::pair<std::pair<const Dialog*, int>, int64_t>> ticksDue_;
    std::deque<std::pair<int, ModalScript>> modalScripts_;
    std::string folder_;
    int64_t nowNs_ = 0;
    uint64_t serial_ = 0;
    // The system's devices, the serial line's bytes timed on the virtual clock.
    class TimedDevices : public LinuxDevices {
    public:
        explicit TimedDevices(TestHost& host) : host_(host) {}
        std::unique_ptr<SerialLine> OpenSerialLine(const std::string& path, std::string& reason) override;

    private:
        TestHost& host_;
    };
    TimedDevices devices_{*this};
};
