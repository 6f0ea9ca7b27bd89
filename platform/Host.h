// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the platform gives the dialogs: boxes, file dialogs, modal runs,
// timers, sleep, counter, clock, ports. Errors come back as results.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/DeviceOpeners.h"

class Dialog;
class PortIo;

enum class MsgIcon { None, Error, Warning, Information, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };

enum DialogResult : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct FileDialogRequest {
    bool open = true;        // open or save as
    std::string defaultExt;  // without point, e.g. "txt"
    std::string fileName;    // preset name, may be empty
    std::string filter;      // "Text (*.txt)|*.txt||"
    std::string initialFolder;
    bool fileMustExist = false;
    bool hideReadOnly = false;
};

// The file formats a drawn control's picture can be saved in.
enum class ImageFormat { Png, Svg };

struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class Host {
public:
    virtual ~Host() = default;

    // Returns the button pressed (IDOK, IDYES, ...). owner may be null: then
    // the rest of the program stays usable while the box is open.
    virtual int MessageBox(Dialog* owner, const std::string& text, const std::string& caption, MsgIcon icon,
                           MsgButtons buttons = MsgButtons::Ok) = 0;
    // A box without owner window, said so where it is shown: for code that
    // has no dialog at hand (dialogs say Owner::None).
    int MessageBoxWithoutOwner(const std::string& text, const std::string& caption, MsgIcon icon,
                               MsgButtons buttons = MsgButtons::Ok) {
        return MessageBox(nullptr, text, caption, icon, buttons);
    }

    // Shows dlg modally (owner may be null) and returns its EndDialog result.
    virtual int RunModal(Dialog& dlg, Dialog* owner) = 0;
    // A modal dialog asked to end; the host leaves its run. A modeless one
    // is hidden.
    virtual void EndModal(Dialog& dlg, int result) = 0;
    // Shows dlg as a window of its own beside its owner (owner may be null),
    // without a modal run; showing it again brings it to the front. The window
    // lives until the dialog goes.
    virtual void ShowModeless(Dialog& dlg, Dialog* owner) = 0;

    virtual void SetTimer(Dialog& dlg, int id, unsigned ms) = 0;
    // Re-armed inside its own tick: the next tick is due ms after this tick
    // was due, at once when that has passed, so the handler's work does not
    // lengthen the period. Outside its tick, or on a host without ticks of
    // its own, as SetTimer.
    virtual void SetTimerFromDue(Dialog& dlg, int id, unsigned ms) { SetTimer(dlg, id, ms); }
    virtual void KillTimer(Dialog& dlg, int id) = 0;
    // Called by a dialog that goes away, so no tick reaches it afterwards.
    virtual void DialogGone(Dialog& dlg) = 0;

    virtual void SleepMs(unsigned ms) = 0;
    // Waits until QueryCounter() reaches counter (returns at once when it has):
    // a due time kept to the counter's own resolution, not whole milliseconds.
    virtual void SleepUntil(int64_t counter) = 0;
    virtual std::optional<int64_t> QueryCounter() = 0;
    virtual std::optional<int64_t> QueryFrequency() = 0;
    virtual LocalTime Now() = 0;

    // The program's folder, with a trailing '/': where the file dialogs open.
    // The folder of the running executable, unless the host keeps the user's
    // files elsewhere (an installed program may not write its own folder).
    virtual std::string ExecutableFolder() = 0;
    // Where Settings.dat lives, with a trailing '/'; it may not exist yet.
    virtual std::string SettingsFolder() = 0;
    // The process's current folder, with a trailing '/': where files named
    // without a folder go.
    virtual std::string WorkingFolder() = 0;
    virtual std::optional<std::string> FileDialog(Dialog* owner, const FileDialogRequest& req) = 0;
    virtual bool OpenDocument(const std::string& path, std::string& reason) = 0;

    virtual PortIo& Ports() = 0;

    // The raw devices the connections open (serial lines, GPIO chips): the
    // system's one set for every host; none where the host has no devices.
    virtual DeviceOpeners& Devices() { return noDevices_; }

    // The picture a drawn control of dlg shows now, at its size in the
    // window, as the bytes of an image file; the program writes them itself
    // (whole or not at all). Nothing when the host cannot draw it.
    virtual std::optional<std::string> DrawnImage(Dialog& /*dlg*/, int /*id*/, ImageFormat /*format*/) {
        return std::nullopt;
    }

    // Something takes a few seconds on the program's one thread (connecting to
    // a board): the host shows text and a busy pointer until EndBusy. Calls
    // nest; the host shows the innermost text.
    virtual void ShowBusy(const std::string& /*text*/) {}
    virtual void EndBusy() {}

    // The desktop's clipboard as text. A host without one keeps the text
    // for the program itself.
    virtual std::string ClipboardText() { return clipboard_; }
    virtual void SetClipboardText(const std::string& text) { clipboard_ = text; }

    // The program's name, the caption of the framework's own boxes. The
    // program sets it once at start; the platform knows no program.
    const std::string& ProgramName() const { return programName_; }
    void SetProgramName(std::string name) { programName_ = std::move(name); }

private:
    DeviceOpeners noDevices_;
    std::string programName_;
    std::string clipboard_;
};
