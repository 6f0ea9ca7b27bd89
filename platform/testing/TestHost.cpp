// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/testing/TestHost.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/Path.h"
#include "platform/testing/RecordingPainter.h"

namespace {
// A box or file dialog with an owner keeps the user off the owner while open.
class OwnedWindow {
public:
    explicit OwnedWindow(Dialog* owner) : owner_(owner) {
        if (owner_) owner_->EnableWindow(false);
    }
    ~OwnedWindow() {
        if (owner_) owner_->EnableWindow(true);
    }
    OwnedWindow(const OwnedWindow&) = delete;
    OwnedWindow& operator=(const OwnedWindow&) = delete;

private:
    Dialog* owner_;
};
}  // namespace

TestHost::TestHost(std::string folder)
    : bus([this] { return nowNs_; }, [this](int64_t ns) { nowNs_ += ns; }), folder_(std::move(folder)) {
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

TestHost::~TestHost() = default;

int TestHost::MessageBox(Dialog* owner, const std::string& text, const std::string& caption, MsgIcon icon,
                         MsgButtons buttons) {
    boxes.push_back({owner ? owner->Template().id : 0, text, caption, icon, buttons, NowMs()});
    OwnedWindow open(owner);
    BoxAnswer a;
    if (!boxAnswers.empty()) {
        a = std::move(boxAnswers.front());
        boxAnswers.pop_front();
    }
    if (a.advanceMs) AdvanceMs(a.advanceMs);
    if (a.whileOpen) a.whileOpen();
    if (a.button) return a.button;
    switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return IDYES;
    default: return IDOK;
    }
}

int TestHost::RunModal(Dialog& dlg, Dialog*) {
    modalRuns.push_back(dlg.Template().id);
    dlg.InitDialog();
    if (!dlg.IsEnded()) {
        auto it = std::find_if(modalScripts_.begin(), modalScripts_.end(),
                               [&](const auto& s) { return s.first == dlg.Template().id; });
        if (it != modalScripts_.end()) {
            auto script = std::move(it->second);
            modalScripts_.erase(it);
            script(dlg);
        }
    }
    // A window the script left open is closed by its owner going away.
    if (!dlg.IsEnded()) dlg.EndDialog(IDCANCEL);
    return dlg.Result();
}

void TestHost::ShowModeless(Dialog& dlg, Dialog*) {
    modelessShows.push_back(dlg.Template().id);
    if (std::find(modelessOpen.begin(), modelessOpen.end(), &dlg) != modelessOpen.end()) return;  // to the front
    modelessOpen.push_back(&dlg);
    dlg.InitDialog();
}

void TestHost::SetTimer(Dialog& dlg, int id, unsigned ms) {
    ms = std::max(ms, Dialog::kShortestTimerMs);
    timers_[{&dlg, id}] = {ms, nowNs_ + int64_t(ms) * 1000000, ++serial_};
}

void TestHost::SetTimerFromDue(Dialog& dlg, int id, unsigned ms) {
    const std::pair<const Dialog*, int> key{&dlg, id};
    auto tick = std::find_if(ticksDue_.rbegin(), ticksDue_.rend(), [&](const auto& t) { return t.first == key; });
    if (tick == ticksDue_.rend()) {
        SetTimer(dlg, id, ms);
        return;
    }
    ms = std::max(ms, Dialog::kShortestTimerMs);
    timers_[key] = {ms, std::max(tick->second + int64_t(ms) * 1000000, nowNs_), ++serial_};
}

void TestHost::KillTimer(Dialog& dlg, int id) { timers_.erase({&dlg, id}); }

void TestHost::DialogGone(Dialog& dlg) {
    std::erase(modelessOpen, &dlg);
    for (auto it = timers_.begin(); it != timers_.end();)
        it = it->first.first == &dlg ? timers_.erase(it) : std::next(it);
}

bool TestHost::TimerArmed(const Dialog& dlg, int id) const { return timers_.count({&dlg, id}) != 0; }

std::optional<unsigned> TestHost::TimerPeriod(const Dialog& dlg, int id) const {
    auto it = timers_.find({&dlg, id});
    if (it == timers_.end()) return std::nullopt;
    return it->second.periodMs;
}

void TestHost::AdvanceMs(int64_t ms) {
    const int64_t target = nowNs_ + ms * 1000000;
    while (nowNs_ <= target) {
        // earliest due timer; ties go to the one armed first
        auto best = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.dueNs <= target &&
                (best == timers_.end() || it->second.dueNs < best->second.dueNs ||
                 (it->second.dueNs == best->second.dueNs && it->second.serial < best->second.serial)))
                best = it;
        if (best == timers_.end()) break;
        auto key = best->first;
        Timer& t = best->second;
        const int64_t due = t.dueNs;
        nowNs_ = std::max(nowNs_, t.dueNs);
        const int64_t period = int64_t(t.periodMs) * 1000000;
        t.dueNs = std::max(t.dueNs + period, nowNs_ + period);
        auto* dlg = const_cast<Dialog*>(key.first);
        if (!dlg->TickRunning(key.second)) ticks.push_back({dlg, dlg->Template().id, key.second, nowNs_});
        ticksDue_.push_back({key, due});
        dlg->DeliverTimer(key.second);
        ticksDue_.pop_back();
    }
    nowNs_ = std::max(nowNs_, target);
}

void TestHost::SleepMs(unsigned ms) {
    sleeps.push_back(ms);
    nowNs_ += int64_t(ms) * 1000000;  // blocking: no tick is delivered
}

void TestHost::SleepUntil(int64_t counter) {
    const int64_t waited = std::max<int64_t>(counter - nowNs_, 0);
    sleepsUntilNs.push_back(waited);
    nowNs_ += waited;  // blocking: no tick is delivered
}

std::optional<int64_t> TestHost::QueryCounter() {
    if (counterFails) return std::nullopt;
    return nowNs_;
}

std::optional<int64_t> TestHost::QueryFrequency() {
    if (counterFails || frequencyFails) return std::nullopt;
    return 1000000000;
}

std::optional<std::string> TestHost::FileDialog(Dialog* owner, const FileDialogRequest& req) {
    const size_t record = fileDialogs.size();
    RecordedFileDialog rec;
    static_cast<FileDialogRequest&>(rec) = req;
    rec.ownerTemplate = owner ? owner->Template().id : 0;
    rec.atMs = NowMs();
    fileDialogs.push_back(std::move(rec));
    const std::string folder = req.initialFolder.empty() ? WorkingFolder() : req.initialFolder;

    OwnedWindow open(owner);
    std::optional<std::string> result;
    while (!fileAnswers.empty()) {
        FileAnswer a = std::move(fileAnswers.front());
        fileAnswers.pop_front();
        if (a.advanceMs) AdvanceMs(a.advanceMs);
        if (a.whileOpen) a.whileOpen();
        if (!a.path) break;
        std::string path = *a.path;
        if (path.empty() || path.front() != '/')
            path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + path;
        path = WithDefaultExtension(path, req.defaultExt);
        std::error_code ec;
        const bool isFolder = std::filesystem::is_directory(path, ec);
        const bool missing = req.open && req.fileMustExist && !std::filesystem::exists(path, ec);
        if (isFolder || missing) {
            fileDialogs[record].refused.push_back(path);
            continue;  // the dialog stays open for the next try
        }
        result = std::move(path);
        break;
    }
    fileDialogs[record].result = result;
    return result;
}

bool TestHost::OpenDocument(const std::string& path, std::string&) {
    openedDocuments.push_back(path);
    return true;
}

std::optional<std::string> TestHost::DrawnImage(Dialog& dlg, int id, ImageFormat format) {
    RecordedImage image{dlg.Template().id, id, format, imageWidth, imageHeight, {}};
    RecordingPainter p;
    if (DrawnControl* d = dlg.Drawn(id)) d->Paint(p, {0, 0, imageWidth, imageHeight});
    image.texts = p.Texts();
    images.push_back(image);
    if (imageFails) return std::nullopt;
    std::string bytes = (format == ImageFormat::Png ? "PNG " : "SVG ") + std::to_string(imageWidth) + "x" +
                        std::to_string(imageHeight) + "\n";
    for (const std::string& t : image.texts) bytes += t + "\n";
    return bytes;
}

LocalTime TestHost::Now() {
    std::tm tm{};
    tm.tm_year = localTime.year - 1900;
    tm.tm_mon = localTime.month - 1;
    tm.tm_mday = localTime.day;
    tm.tm_hour = localTime.hour;
    tm.tm_min = localTime.minute;
    tm.tm_sec = localTime.second;
    // Calendar arithmetic without time zones, so tests agree everywhere.
    const std::time_t t = timegm(&tm) + std::time_t(nowNs_ / 1000000000);
    gmtime_r(&t, &tm);
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

namespace {
// The real line, its bytes timed on the virtual clock.
class TimedSerialLine : public SerialLine {
public:
    TimedSerialLine(std::unique_ptr<SerialLine> line, TestHost& host, int64_t& nowNs)
        : line_(std::move(line)), host_(host), nowNs_(nowNs) {}
    bool Write(const uint8_t* data, size_t size, std::string& reason) override {
        host_.serialWrites.push_back({nowNs_, std::vector<uint8_t>(data, data + size)});
        nowNs_ += int64_t(size) * TestHost::kSerialByteNs;
        return line_->Write(data, size, reason);
    }
    bool Read(std::vector<uint8_t>& into, int timeoutMs, std::string& reason) override {
        const size_t before = into.size();
        const bool ok = line_->Read(into, timeoutMs, reason);
        nowNs_ += int64_t(into.size() - before) * TestHost::kSerialByteNs;
        return ok;
    }
    bool ResetsOnOpen() const override { return line_->ResetsOnOpen(); }
    const std::string& Path() const override { return line_->Path(); }

private:
    std::unique_ptr<SerialLine> line_;
    TestHost& host_;
    int64_t& nowNs_;
};
}  // namespace

std::unique_ptr<SerialLine> TestHost::TimedDevices::OpenSerialLine(const std::string& path, std::string& reason) {
    auto line = LinuxDevices::OpenSerialLine(path, reason);
    if (!line) return line;
    return std::make_unique<TimedSerialLine>(std::move(line), host_, host_.nowNs_);
}

void TestHost::ShowBusy(const std::string& text) {
    busyShown.push_back(text);
    ++busyDepth;
}

void TestHost::EndBusy() {
    if (busyDepth > 0) --busyDepth;
}
