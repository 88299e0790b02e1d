#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ll {

// Texts (labels, picture files, fonts) by a number the page can cache: each text gets its number
// once and keeps it for the whole run.
class StringTable {
public:
    std::uint32_t id(std::string_view text) {
        // A frame asks for the same strings as the last, at the same addresses: those are found
        // by address (and checked by content, as another text may live there now).
        Recent& recent = recent_[(reinterpret_cast<std::uintptr_t>(text.data()) >> 3) % kRecent];
        if (recent.data == text.data() && recent.size == text.size() && texts_[recent.id] == text) return recent.id;
        auto it = ids_.find(text);  // found without making a string: a steady frame allocates nothing
        std::uint32_t n;
        if (it != ids_.end()) {
            n = it->second;
        } else {
            n = static_cast<std::uint32_t>(texts_.size());
            texts_.emplace_back(text);
            ids_.emplace(texts_.back(), n);
        }
        recent = {text.data(), text.size(), n};
        return n;
    }
    const std::string* text(std::uint32_t id) const { return id < texts_.size() ? &texts_[id] : nullptr; }
    std::size_t size() const { return texts_.size(); }

private:
    struct Recent {
        const char* data = nullptr;
        std::size_t size = 0;
        std::uint32_t id = 0;
    };
    static constexpr std::size_t kRecent = 512;
    Recent recent_[kRecent];
    std::vector<std::string> texts_;
    std::map<std::string, std::uint32_t, std::less<>> ids_;
};

// A frame's drawing as a flat stream of 32-bit words that the page reads straight out of memory:
// each command is an opcode word followed by its operands (floats, colours as 0xRRGGBBAA, text
// numbers). The layouts are listed in draw.js beside the code that reads them.
class DrawBuffer {
public:
    enum Op : std::uint32_t {
        Path = 1,     // matrix(6), opacity, fill, outline, outlineWidth, count, then count path steps
        Text = 3,     // matrix(6), opacity, fill, outline, outlineWidth, text, size
        Picture = 4,  // matrix(6), opacity, file, width, height
        Stage = 5,    // stage colour, letterbox colour: first, once
        Screen = 6,   // no operands: what follows is drawn over the whole screen (kScreenLayer), once
    };
    // A path step: its kind, then its points (move and line: x y; curve: x1 y1 x2 y2 x3 y3).
    enum Step : std::uint32_t { Move = 0, Line = 1, Curve = 2, Close = 3 };

    // Starts a frame; the last frame's words are kept to tell whether this one differs.
    void clear() {
        words_.swap(previous_);
        words_.clear();
    }
    // Whether the frame written since clear() differs from the one before it.
    bool changed() const { return words_ != previous_; }
    void op(Op o) { u(o); }
    void u(std::uint32_t v) { words_.push_back(v); }
    void f(float v) {
        std::uint32_t w;
        std::memcpy(&w, &v, sizeof w);
        words_.push_back(w);
    }
    // Writes over the word at `at` of the frame written; true when it changed.
    bool setF(std::size_t at, float v) {
        std::uint32_t w;
        std::memcpy(&w, &v, sizeof w);
        if (words_[at] == w) return false;
        words_[at] = w;
        return true;
    }
    void matrix(const float m[6]) {
        for (int i = 0; i < 6; ++i) f(m[i]);
    }
    void text(std::string_view s) { u(strings.id(s)); }

    const std::uint32_t* data() const { return words_.data(); }
    std::size_t size() const { return words_.size(); }
    const std::vector<std::uint32_t>& words() const { return words_; }

    StringTable strings;

private:
    std::vector<std::uint32_t> words_;
    std::vector<std::uint32_t> previous_;
};

}  // namespace ll
