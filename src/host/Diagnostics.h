#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ll {

class Object;

// Collects faults of content as lines "FILE: PLACE: what is wrong".
class Diagnostics {
public:
    explicit Diagnostics(std::string file = {}) : file_(std::move(file)) {}

    const std::string& file() const { return file_; }
    void setFile(std::string file) { file_ = std::move(file); }

    void error(std::string_view place, std::string_view message);
    void error(const Object& where, std::string_view message);

    bool empty() const { return lines_.empty(); }
    const std::vector<std::string>& lines() const { return lines_; }
    void append(const Diagnostics& other) { lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end()); }

private:
    std::string file_;
    std::vector<std::string> lines_;
};

}  // namespace ll
