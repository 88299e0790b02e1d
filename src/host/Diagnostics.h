#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ll {

class Object;

// `text` in double quotes for a fault message, whatever bytes it holds: quotes, backslashes and
// control characters escaped as in JSON, bytes that are not UTF-8 as \xNN, and more than `limit`
// bytes cut on a character boundary with "..." after the closing quote. Always one line of UTF-8.
std::string quoteForMessage(std::string_view text, std::size_t limit = 64);

// `text` as one line of UTF-8: control characters (line breaks above all) escaped as in JSON,
// bytes that are not UTF-8 as \xNN; anything else unchanged. Every fault line goes through it, so
// that no name can start a line that looks like another fault.
std::string oneLine(std::string_view text);

// Collects faults of content as lines "FILE: PLACE: what is wrong", each made one line. An error refuses the scene; a
// warning is a fault that `check` reports but that still lets the scene load.
class Diagnostics {
public:
    explicit Diagnostics(std::string file = {}) : file_(std::move(file)) {}

    const std::string& file() const { return file_; }
    void setFile(std::string file) { file_ = std::move(file); }

    // Whether the content's author asked for every check (the `check` command): the checks that
    // hold authored data to its sources at a cost no load should pay run only then.
    bool thorough() const { return thorough_; }
    void setThorough(bool on) { thorough_ = on; }

    void error(std::string_view place, std::string_view message);
    void error(const Object& where, std::string_view message);
    void warning(std::string_view place, std::string_view message);
    void warning(const Object& where, std::string_view message);

    // No line at all, errors and warnings alike.
    bool empty() const { return lines_.empty(); }
    bool hasErrors() const { return errors_ > 0; }
    std::size_t errorCount() const { return errors_; }
    std::size_t warningCount() const { return lines_.size() - errors_; }
    // Every line in the order found, errors and warnings alike.
    const std::vector<std::string>& lines() const { return lines_; }
    void append(const Diagnostics& other) {
        lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
        errors_ += other.errors_;
    }

private:
    void add(std::string_view place, std::string_view message);

    std::string file_;
    std::vector<std::string> lines_;
    std::size_t errors_ = 0;
    bool thorough_ = false;
};

}  // namespace ll
