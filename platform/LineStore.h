#pragma once
// Lines of a list box kept in one buffer: a recording can run to millions of
// lines, and a string object per line would cost more than the text itself.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LineStore {
public:
    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](size_t i) const {
        const size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(chars_).substr(begin, ends_[i] - begin);
    }
    void push_back(std::string_view line) {
        chars_.append(line);
        ends_.push_back(chars_.size());
    }
    // Appends all lines of another store (a batch, e.g. a file of lines).
    void append(const LineStore& more) {
        const uint64_t base = chars_.size();
        chars_.append(more.chars_);
        ends_.reserve(ends_.size() + more.ends_.size());
        for (uint64_t e : more.ends_) ends_.push_back(base + e);
    }
    void reserve(size_t lines, size_t chars) {
        ends_.reserve(lines);
        chars_.reserve(chars);
    }
    void clear() {
        chars_.clear();
        chars_.shrink_to_fit();
        ends_.clear();
        ends_.shrink_to_fit();
    }

private:
    std::string chars_;
    std::vector<uint64_t> ends_;
};
