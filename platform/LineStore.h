// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lines of a list box kept in one buffer: a recording can run to millions of
// lines, and a string object per line would cost more than the text itself.
// While all lines have the same length (protocol lines always do) no line
// ends are stored at all; the first line of another length brings them in.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LineStore {
public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::string_view operator[](size_t i) const {
        if (uniform_) return std::string_view(chars_).substr(i * width_, width_);
        const size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(chars_).substr(begin, ends_[i] - begin);
    }
    void push_back(std::string_view line) {
        if (count_ == 0) {
            uniform_ = true;
            width_ = line.size();
        } else if (uniform_ && line.size() != width_) {
            MakeEnds();
        }
        chars_.append(line);
        if (!uniform_) ends_.push_back(chars_.size());
        ++count_;
    }
    // Appends all lines of another store (a batch, e.g. a file of lines).
    void append(const LineStore& more) {
        if (more.empty()) return;
        if (empty()) {
            *this = more;
            return;
        }
        if (uniform_ && more.uniform_ && width_ == more.width_) {
            chars_.append(more.chars_);
            count_ += more.count_;
            return;
        }
        for (size_t i = 0; i < more.size(); ++i) push_back(more[i]);
    }
    void reserve(size_t lines, size_t chars) {
        chars_.reserve(chars);
        if (!uniform_) ends_.reserve(lines);
    }
    void clear() {
        chars_.clear();
        chars_.shrink_to_fit();
        ends_.clear();
        ends_.shrink_to_fit();
        count_ = 0;
        width_ = 0;
        uniform_ = true;
    }

private:
    void MakeEnds() {
        ends_.reserve(count_ + 1);
        for (size_t i = 1; i <= count_; ++i) ends_.push_back(uint64_t(i * width_));
        uniform_ = false;
    }

    std::string chars_;
    std::vector<uint64_t> ends_;  // only once the lines differ in length
    size_t count_ = 0;
    size_t width_ = 0;
    bool uniform_ = true;
};
