// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/QtHost.h"

#include <sys/prctl.h>
#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QSvgGenerator>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "platform/Dialog.h"
#include "platform/Path.h"
#include "platform/ProgramFolders.h"
#include "qt/BandedStyle.h"
#include "qt/Desktop.h"
#include "qt/DialogWindow.h"
#include "qt/DrawnView.h"
#include "qt/Images.h"
#include "qt/QtPainter.h"
#include "qt/SystemClock.h"
#include "qt/TickTimer.h"

QtHost::QtHost(Desktop* desktop)
    : ownDesktop_(desktop ? nullptr : std::make_unique<Desktop>()), desktop_(desktop ? desktop : ownDesktop_.get()) {
    // The program ends when the main dialog ends, not when some window closes
    // (a box without owner may close while the main window is hidden).
    QApplication::setQuitOnLastWindowClosed(false);
    // A cycle's pause and Qt's own timers are short sleeps; the default timer
    // slack would lengthen each by up to 50 us (the step timers have none).
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    BandedStyle::Install();
}

QtHost::~QtHost() {
    for (auto& [key, timer] : timers_) delete timer;
}

QWidget* QtHost::WindowOf(Dialog* dlg) { return dlg ? dynamic_cast<DialogWindow*>(dlg->View()) : nullptr; }

// ---------------------------------------------------------------- boxes

QString MessageBoxCopyText(const QString& caption, const QString& text, const QStringList& buttons) {
    const QString line = QStringLiteral("---------------------------\n");
    return line + caption + u'\n' + line + text + u'\n' + line + buttons.join(QStringLiteral("   ")) + u'\n' + line;
}

namespace {
// Ctrl+C in a box puts caption, text and buttons on the clipboard, so a box
// can be pasted into a mail or a bug report.
class BoxCopier : public QObject {
public:
    explicit BoxCopier(QMessageBox& box) : QObject(&box), box_(box) {
        box.installEventFilter(this);
        for (QWidget* w : box.findChildren<QWidget*>()) w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(e);
            if (key->matches(QKeySequence::Copy)) {
                if (e->type() == QEvent::KeyPress) QGuiApplication::clipboard()->setText(Text());
                e->accept();
                return true;
            }
        }
        return false;
    }

private:
    QString Text() const {
        // the buttons in the order the user sees them, without their mnemonics
        QList<QAbstractButton*> buttons = box_.buttons();
        std::stable_sort(buttons.begin(), buttons.end(), [this](QAbstractButton* a, QAbstractButton* b) {
            return a->mapTo(&box_, QPoint(0, 0)).x() < b->mapTo(&box_, QPoint(0, 0)).x();
        });
        QStringList captions;
        for (QAbstractButton* b : buttons) {
            QString t = b->text();
            t.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
            captions << t;
        }
        return MessageBoxCopyText(box_.windowTitle(), box_.text(), captions);
    }
    QMessageBox& box_;
};

// German whether or not Qt's own translation is installed.
void GermanButtonCaptions(QMessageBox& box) {
    static const struct {
        QMessageBox::StandardButton button;
        const char* caption;
    } captions[] = {{QMessageBox::Ok, "OK"},
                    {QMessageBox::Cancel, "Abbrechen"},
                    {QMessageBox::Yes, "&Ja"},
                    {QMessageBox::No, "&Nein"}};
    for (const auto& c : captions)
        if (QAbstractButton* b = box.button(c.button)) b->setText(QString::fromUtf8(c.caption));
}
}  // namespace

int QtHost::MessageBox(Dialog* owner, const std::string& text, const std::string& caption, MsgIcon icon,
                       MsgButtons buttons) {
    QWidget* parent = WindowOf(owner);
    QMessageBox box(parent);
    // The main window is built after its start-up boxes; they show its icon all the same.
    if (owner && !parent && owner->WindowIcon()) box.setWindowIcon(images::Icon(owner->WindowIcon()));
    box.setWindowTitle(QString::fromStdString(caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case MsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    }
    GermanButtonCaptions(box);
    new BoxCopier(box);  // owned by the box

    // Without an owner the main window stays usable; timers fire in both.
    desktop_->Run(box, owner != nullptr);

    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: break;
    }
    // closed some other way: what the box's escape means
    switch (buttons) {
    case MsgButtons::Ok: return IDOK;
    case MsgButtons::YesNo: return IDNO;
    default: return IDCANCEL;
    }
}

// ---------------------------------------------------------------- modal runs

int QtHost::RunModal(Dialog& dlg, Dialog* owner) {
    if (!owner) return RunMainWindow(dlg);
    DialogWindow window(dlg, WindowOf(owner));
    // OnInitDialog runs before the window shows, and may already show boxes.
    dlg.InitDialog();
    if (!dlg.IsEnded() && window.Model()) desktop_->Run(window, true);
    return dlg.Result();
}

int QtHost::RunMainWindow(Dialog& dlg) {
    // The main window is built once OnInitDialog is through: the start-up
    // warning it shows is on screen without waiting for all the widgets and
    // images of a window that is not shown before the warning is answered.
    // The window then mirrors what the dialog has become meanwhile.
    dlg.InitDialog();
    if (dlg.IsEnded()) return dlg.Result();
    DialogWindow window(dlg, nullptr);
    if (dlg.FocusId() != 0) window.ControlChanged(dlg.FocusId(), Change::Focus, -1);
    // Nothing is blocked: an application-modal window would keep boxes
    // without owner behind it and out of reach.
    if (!dlg.IsEnded() && window.Model()) desktop_->Run(window, false);
    return dlg.Result();
}

void QtHost::EndModal(Dialog& dlg, int result) {
    auto* window = dynamic_cast<DialogWindow*>(dlg.View());
    if (!window) return;
    if (dlg.IsModeless())
        window->hide();
    else
        window->done(result);
}

// A hidden widget takes no focus: the dialog's focus, set while the window
// was built or hidden, is given to it once it is shown (the keys go there at
// once, not after a click).
void QtHost::ShowModeless(Dialog& dlg, Dialog* owner) {
    auto& window = modeless_[&dlg];
    if (window) {
        const bool hidden = !window->isVisible();
        window->show();
        window->raise();
        window->activateWindow();
        if (hidden && dlg.FocusId() != 0) window->ControlChanged(dlg.FocusId(), Change::Focus, -1);
        return;
    }
    window = new DialogWindow(dlg, WindowOf(owner));
    window->setModal(false);
    dlg.InitDialog();
    if (dlg.IsEnded()) return;
    window->show();
    if (dlg.FocusId() != 0) window->ControlChanged(dlg.FocusId(), Change::Focus, -1);
}

std::unique_ptr<DialogWindow> QtHost::Show(Dialog& dlg, Dialog* owner) {
    auto window = std::make_unique<DialogWindow>(dlg, WindowOf(owner));
    dlg.InitDialog();
    if (!dlg.IsEnded()) window->show();
    return window;
}

// ---------------------------------------------------------------- timers

TickTimer& QtHost::TimerOf(Dialog& dlg, int id) {
    TickTimer*& timer = timers_[{&dlg, id}];
    if (!timer) {
        Dialog* d = &dlg;
        timer = new TickTimer([d, id] { d->DeliverTimer(id); });
    }
    return *timer;
}

// Dialog has raised 0 to the shortest period already; never a busy loop.
void QtHost::SetTimer(Dialog& dlg, int id, unsigned ms) {
    TimerOf(dlg, id).Start(int64_t(std::max(ms, Dialog::kShortestTimerMs)) * 1000000);  // re-arms
}

void QtHost::SetTimerFromDue(Dialog& dlg, int id, unsigned ms) {
    TimerOf(dlg, id).StartFromDue(int64_t(std::max(ms, Dialog::kShortestTimerMs)) * 1000000);
}

void QtHost::KillTimer(Dialog& dlg, int id) {
    auto it = timers_.find({&dlg, id});
    if (it != timers_.end()) it->second->Stop();
}

bool QtHost::TimerArmed(const Dialog& dlg, int id) const {
    auto it = timers_.find({&dlg, id});
    return it != timers_.end() && it->second->IsActive();
}

void QtHost::DialogGone(Dialog& dlg) {
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->first.first == &dlg) {
            it->second->Stop();
            it->second->deleteLater();  // it may be the one whose tick is running
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
    if (auto* window = dynamic_cast<DialogWindow*>(dlg.View())) window->Detach();
    if (auto it = modeless_.find(&dlg); it != modeless_.end()) {
        // the dialog may go from inside one of its window's handlers
        if (it->second) it->second->deleteLater();
        modeless_.erase(it);
    }
}

// ---------------------------------------------------------------- time

void QtHost::SleepMs(unsigned ms) { SystemClock::SleepMs(ms); }
void QtHost::SleepUntil(int64_t counter) { SystemClock::SleepUntil(counter); }
std::optional<int64_t> QtHost::QueryCounter() { return SystemClock::Counter(); }
std::optional<int64_t> QtHost::QueryFrequency() { return SystemClock::kCounterFrequency; }
LocalTime QtHost::Now() { return SystemClock::Now(); }

// ---------------------------------------------------------------- files

// The one place that decides where the files live; the core only asks.
ProgramFolders QtHost::Folders() const {
    std::string exeFolder = programFolder;
    if (exeFolder.empty()) {
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        exeFolder = ec ? "./" : exe.parent_path().string();
    }
    return ChooseProgramFolders(exeFolder, FolderWritable(exeFolder), ProcessEnvironment());
}

std::string QtHost::ExecutableFolder() {
    const ProgramFolders folders = Folders();
    PrepareProgramFolder(folders);  // first use: the folder and its examples
    return folders.program;
}

std::string QtHost::SettingsFolder() { return Folders().settings; }

std::string QtHost::WorkingFolder() {
    std::error_code ec;
    std::string folder = std::filesystem::current_path(ec).string();
    if (ec || folder.empty()) return "./";
    if (folder.back() != '/') folder += '/';
    return folder;
}

QStringList QtHost::QtFilters(const std::string& filter) {
    // pairs of description and pattern, separated by '|', ended by "||"
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        if (desc.isEmpty() && patterns.isEmpty()) break;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses at the end
        if (desc.endsWith(QStringLiteral("(") + patterns + QStringLiteral(")")))
            out << desc;
        else if (desc.isEmpty())
            out << patterns;
        else
            out << desc + QStringLiteral(" (") + patterns + QStringLiteral(")");
    }
    return out;
}

std::optional<std::string> QtHost::FileDialog(Dialog* owner, const FileDialogRequest& req) {
    QFileDialog fd(WindowOf(owner));
    fd.setAcceptMode(req.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    fd.setFileMode(req.open && req.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Files are overwritten without asking.
    if (!req.open) fd.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = QtFilters(req.filter);
    if (!filters.isEmpty()) fd.setNameFilters(filters);
    // Saving with a choice of filters (PNG or SVG): a name typed without
    // extension gets the one of the filter chosen, added below.
    const bool choice = !req.open && filters.size() > 1;
    const auto suffixOf = [&req, choice](const QString& filter) {
        const QString ext = choice ? FilterExtension(filter) : QString();
        return ext.isEmpty() ? QString::fromStdString(req.defaultExt) : ext;
    };
    if (!req.defaultExt.empty() && !choice) fd.setDefaultSuffix(QString::fromStdString(req.defaultExt));
    if (!req.initialFolder.empty()) fd.setDirectory(QString::fromStdString(req.initialFolder));
    if (!req.fileName.empty()) fd.selectFile(QString::fromStdString(req.fileName));
    if (desktop_->Run(fd, true) != QDialog::Accepted || fd.selectedFiles().isEmpty()) return std::nullopt;
    // the rule of the test host too (native dialogs may ignore the default suffix)
    return WithDefaultExtension(fd.selectedFiles().first().toStdString(),
                                suffixOf(fd.selectedNameFilter()).toStdString());
}

QString QtHost::FilterExtension(const QString& filter) {
    // "SVG-Bild (*.svg)" -> "svg"; none for "Alle Dateien (*.*)" or several patterns
    const qsizetype open = filter.lastIndexOf(QStringLiteral("(*."));
    if (open < 0 || !filter.endsWith(QLatin1Char(')'))) return {};
    const QString ext = filter.mid(open + 3, filter.size() - open - 4);
    for (QChar c : ext)
        if (!c.isLetterOrNumber()) return {};
    return ext;
}

std::optional<std::string> QtHost::DrawnImage(Dialog& dlg, int id, ImageFormat format) {
    auto* window = dynamic_cast<DialogWindow*>(dlg.View());
    auto* view = window ? dynamic_cast<DrawnView*>(window->Widget(id)) : nullptr;
    DrawnControl* owner = dlg.Has(id) ? dlg.Drawn(id) : nullptr;
    if (!view || !owner) return std::nullopt;
    const QRect r = view->DrawingRect();
    if (r.isEmpty()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const Rect area{0, 0, r.width(), r.height()};
    if (format == ImageFormat::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(r.size());
        svg.setViewBox(QRect(QPoint(0, 0), r.size()));
        svg.setResolution(view->logicalDpiX());  // the fonts as large as on the screen
        svg.setTitle(QString::fromStdString(dlg.Template().caption));
        QPainter p(&svg);
        p.setFont(view->font());
        QtPainter painter(p, view->palette());
        owner->Paint(painter, area);
        if (!p.end()) return std::nullopt;
    } else {
        // as sharp as on the screen, also on a scaled one
        const qreal ratio = view->devicePixelRatioF();
        QImage image((QSizeF(r.size()) * ratio).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        QPainter p(&image);
        p.setFont(view->font());
        QtPainter painter(p, view->palette());
        owner->Paint(painter, area);
        p.end();
        if (!image.save(&buffer, "PNG")) return std::nullopt;
    }
    return bytes.toStdString();
}

bool QtHost::OpenDocument(const std::string& path, std::string& reason) {
    // The opener runs in the home folder, so a relative path must not depend on ours.
    const QString file = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    if (!QFileInfo::exists(file)) {
        reason = "Die Datei " + path + " ist nicht vorhanden.";
        return false;
    }
    if (!desktop_->OpenUrl(QUrl::fromLocalFile(file))) {
        reason = "Kein Programm zum Öffnen von " + path + " gefunden.";
        return false;
    }
    return true;
}

std::string QtHost::ClipboardText() { return QApplication::clipboard()->text().toStdString(); }

void QtHost::SetClipboardText(const std::string& text) {
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

void QtHost::PaintBusyBar(QWidget& window) {
    if (auto* dw = dynamic_cast<DialogWindow*>(&window)) dw->PaintNow();
    busyBar_->repaint();
}

void QtHost::ShowBusy(const std::string& text) {
    if (busy_.empty()) QApplication::setOverrideCursor(Qt::WaitCursor);
    busy_.push_back(text);
    QWidget* window = QApplication::activeWindow();
    if (!window) {
        const auto tops = QApplication::topLevelWidgets();
        for (QWidget* w : tops)
            if (w->isVisible() && dynamic_cast<DialogWindow*>(w)) window = w;
    }
    if (!window) return;
    if (!busyBar_ || busyBar_->window() != window) {
        delete busyBar_;
        busyBar_ = new QLabel(window);
        busyBar_->setAutoFillBackground(true);
        busyBar_->setBackgroundRole(QPalette::ToolTipBase);
        busyBar_->setForegroundRole(QPalette::ToolTipText);
        busyBar_->setFrameShape(QFrame::Box);
        busyBar_->setMargin(4);
    }
    busyBar_->setText(QString::fromStdString(text));
    const int h = busyBar_->sizeHint().height();
    busyBar_->setGeometry(0, window->height() - h, window->width(), h);
    busyBar_->show();
    busyBar_->raise();
    // The wait that follows handles no events, so paint now, past the frame
    // pacing, which would hold the repaint for a tick that does not come.
    PaintBusyBar(*window);
}

void QtHost::EndBusy() {
    if (busy_.empty()) return;
    busy_.pop_back();
    if (!busy_.empty()) {
        if (busyBar_) {
            busyBar_->setText(QString::fromStdString(busy_.back()));
            PaintBusyBar(*busyBar_->window());
        }
        return;
    }
    delete busyBar_;
    QApplication::restoreOverrideCursor();
}

QString QtHost::BusyText() const { return busyBar_ && busyBar_->isVisible() ? busyBar_->text() : QString(); }
