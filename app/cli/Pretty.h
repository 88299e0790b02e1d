#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace ll {

// Turns trace lines (the JSON contract) into a timeline for people to read, one event a line,
// the time and frame shown once for each frame:
//       1.250  f75     tap         Canvas/ABC  ok
//                      image       Canvas/Loading  on
class PrettyTrace {
public:
    explicit PrettyTrace(std::ostream& out) : out_(out) {}

    void line(std::string_view jsonLine);
    // A closing line saying when and why the run ended.
    void end(double time, std::int64_t frame, std::string_view why);

private:
    void write(double time, std::int64_t frame, std::string_view ev, const std::string& details);

    std::ostream& out_;
    std::int64_t lastFrame_ = -1;
    bool any_ = false;
};

// The details of one traced event as the timeline shows them ("Canvas/ABC  ok"); for tests.
std::string prettyDetails(std::string_view jsonLine);

}  // namespace ll
