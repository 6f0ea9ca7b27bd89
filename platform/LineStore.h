// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lines of a list box kept in one buffer: a recording can run to millions of
// lines, and a string object per line would cost more than the text itself.
// While all lines have the same length (protocol lines always do) no line
// ends are stored at all; the first line of another length brings them in.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

// Characters in one block that grows by doubling through realloc: the C
// allocator moves a large block by remapping its pages, so a file of a million
// lines is neither copied nor its pages touched again at each growth.
class GrowingChars {
public:
    GrowingChars() = default;
    GrowingChars(const GrowingChars& o) { append(o.view()); }
    GrowingChars(GrowingChars&& o) noexcept
        : data_(std::exchange(o.data_, nullptr)),
          size_(std::exchange(o.size_, 0)),
          capacity_(std::exchange(o.capacity_, 0)) {}
    GrowingChars& operator=(GrowingChars o) noexcept {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        std::swap(capacity_, o.capacity_);
        return *this;
    }
    ~GrowingChars() { std::free(data_); }

    size_t size() const { return size_; }
    const char* data() const { return data_ ? data_ : ""; }
    std::string_view view() const { return {data(), size_}; }
    void append(std::string_view s) {
        if (s.empty()) return;
        if (s.size() > capacity_ - size_) Grow(size_ + s.size());
        std::memcpy(data_ + size_, s.data(), s.size());
        size_ += s.size();
    }
    void reserve(size_t n) {
        if (n > capacity_) Resize(n);
    }
    void release() { *this = GrowingChars(); }

private:
    void Grow(size_t needed) { Resize(std::max({needed, 2 * capacity_, size_t(4096)})); }
    void Resize(size_t capacity) {
        void* p = std::realloc(data_, capacity);
        if (!p) throw std::bad_alloc();
        data_ = static_cast<char*>(p);
        capacity_ = capacity;
    }
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

class LineStore {
public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::string_view operator[](size_t i) const {
        if (uniform_) return std::string_view(chars_.data() + i * width_, width_);
        const size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(chars_.data() + begin, ends_[i] - begin);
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
            chars_.append(more.chars_.view());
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
        chars_.release();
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

    GrowingChars chars_;
    std::vector<uint64_t> ends_;  // only once the lines differ in length
    size_t count_ = 0;
    size_t width_ = 0;
    bool uniform_ = true;
};
