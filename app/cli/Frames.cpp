/*
 * Turns the state of a simulated world into PNG files, singly or as a numbered series. Each
 * picture starts from a draw list built from the world at that moment, gets the tap feedback
 * added, and goes to the Cairo renderer. Inputs must be announced before they are queued, so that
 * the feedback knows their place and time; the recorder is then asked after each step whether a
 * picture is due.
 */
#include "Frames.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "host/World.h"

namespace ll {

namespace fs = std::filesystem;

std::optional<FrameSize> parseFrameSize(std::string_view text, std::string& error) {
    const size_t x = text.find('x');
    FrameSize size;
    // Accepts a number only if it fills the whole piece: "720x2" stops at the second x and fails,
    // as do blanks, a plus sign and values too large for an int.
    auto number = [](std::string_view s, int& out) {
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && end == s.data() + s.size() && !s.empty();
    };
    // The missing-x test must come first, since the pieces are cut at x. The range tests rely on
    // both numbers having been parsed.
    if (x == std::string_view::npos || !number(text.substr(0, x), size.width) ||
        !number(text.substr(x + 1), size.height) || size.width < 1 || size.height < 1 || size.width > 8192 ||
        size.height > 8192) {
        error =
            "a size is WIDTHxHEIGHT in pixels, each from 1 to 8192 (e.g. 1280x720), not '" + std::string(text) + "'";
        return std::nullopt;
    }
    return size;
}

FrameWriter::FrameWriter(const fs::path& contentDir, FrameSize size) : renderer_(contentDir), size_(size) {}

void FrameWriter::inputQueued(const World& world, const InputEvent& input) {
    if (input.kind == InputEvent::Kind::Back || input.kind == InputEvent::Kind::Release ||
        input.kind == InputEvent::Kind::Move)
        return;  // no finger lands
    buildDrawList(world, list_);
    float x = input.x, y = input.y;
    if (input.kind == InputEvent::Kind::Tap || input.kind == InputEvent::Kind::Hold) {
        // A target that is not found, or that has nothing in the draw list, gets no feedback.
        const Object* target = world.findObject(input.target);
        const auto own = std::find_if(list_.items.begin(), list_.items.end(),
                                      [&](const DrawItem& d) { return target && d.object == target; });
        if (own == list_.items.end()) return;
        x = own->world.e;
        y = own->world.f;
    }
    // Stamped with the next frame's time, because the input is not delivered before the next step.
    feedback_.tapped(x, y, world.nextFrameTime(), list_);
}

bool FrameWriter::write(const World& world, const fs::path& file, std::string& error) {
    buildDrawList(world, list_);
    feedback_.decorate(list_, world.time());
    return renderer_.writePng(list_, size_.width, size_.height, file, error);
}

FrameRecorder::FrameRecorder(fs::path dir, double every, const fs::path& contentDir, FrameSize size)
    : dir_(std::move(dir)), every_(every), writer_(contentDir, size) {}

// Most of the timing lives in next_, the time the coming picture is due. With every_ at 0.25, a
// step at 1.0 while 0.5 was due writes one picture and moves next_ to 1.25. An interval of zero or
// less takes its own branch, because adding it would never end the loop.
bool FrameRecorder::afterStep(const World& world, std::string& error) {
    if (!world.reached(next_)) return true;
    if (written_ == 0) {
        std::error_code ec;
        fs::create_directories(dir_, ec);
        if (ec) {
            error = dir_.string() + ": cannot make the frames folder: " + ec.message();
            return false;
        }
    }
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", written_);
    if (!writer_.write(world, dir_ / name, error)) return false;
    // Counted only after a successful write, so the numbers on disk have no gaps.
    ++written_;
    // The next frame is due `every` seconds after this one was due, never in the past.
    if (every_ <= 0.0)
        next_ = world.nextFrameTime();
    else
        while (world.reached(next_)) next_ += every_;
    return true;
}

}  // namespace ll
