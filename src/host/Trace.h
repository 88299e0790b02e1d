#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/Transform.h"

namespace ll {

class Object;

// Records every observable effect as one JSON object per line, keys in a fixed order, so the same
// run gives the same bytes everywhere. When no sink is set every call returns at once.
class Trace {
public:
    using Sink = std::function<void(std::string_view line)>;

    Trace() { line_.reserve(256); }

    void setSink(Sink sink) { sink_ = std::move(sink); }
    bool on() const { return static_cast<bool>(sink_); }
    void setClock(double time, std::int64_t frame) {
        time_ = time;
        frame_ = frame;
    }

    void scene(std::string_view name) {
        if (on()) emit("scene", {{"name", name}});
    }
    void load(std::string_view name, bool background) {
        if (on()) emit("load", {{"name", name}, {"mode", background ? "background" : "now"}});
    }
    void back() {
        if (on()) emit("back", {});
    }
    void parents() {
        if (on()) emit("parents", {});
    }
    void quit() {
        if (on()) emit("quit", {});
    }
    void tap(const Object& o, bool ok) {
        if (on()) tapEvent(o, ok);
    }
    void play(const Object& o, std::string_view state) {
        if (on()) objectEvent("play", o, "state", state);
    }
    void transition(const Object& o, std::string_view name) {
        if (on()) objectEvent("transition", o, "name", name);
    }
    void enter(const Object& o, std::string_view state) {
        if (on()) objectEvent("enter", o, "state", state);
    }
    void audio(const Object& o, std::string_view clip, bool playing, std::string_view why) {
        if (on()) audioEvent(o, clip, playing, why);
    }
    void volume(const Object& o, float value) {
        if (on()) volumeEvent(o, value);
    }
    void flag(std::string_view ev, const Object& o, bool enabled) {
        if (on()) flagEvent(ev, o, enabled);
    }
    void scale(const Object& o, Vec3 value) {
        if (on()) scaleEvent(o, value);
    }
    void destroy(const Object& o) {
        if (on()) objectEvent("destroy", o, {}, {});
    }
    // The game: a question of a kind of round ("find", "count", "match") asked for an item among
    // `choices` items offered, a tap that answered it (with the lesson's new level when that answer
    // ended a round that moved it; 0 when it did not), help that came for the asked item ("glow",
    // "shown", "again"), and an object of a Count it group counted as the `n`th.
    void ask(const Object& item, std::string_view round, int choices) {
        if (on()) askEvent(item, round, choices);
    }
    void answer(const Object& item, std::string_view round, bool right, int newLevel = 0) {
        if (on()) answerEvent(item, round, right, newLevel);
    }
    void count(const Object& item, int n) {
        if (on()) countEvent(item, n);
    }
    void hint(const Object& item, std::string_view kind) {
        if (on()) objectField("hint", item, "kind", kind);
    }

    // Tracing: a stroke of an item filled (its number from 1 within the letter or numeral, and how
    // many of the item's strokes are filled now), and an item whose every stroke is filled.
    void stroke(const Object& item, int stroke, int done) {
        if (on()) strokeEvent(item, stroke, done);
    }
    void traced(const Object& item) {
        if (on()) tracedEvent(item);
    }

    // The shortest decimal text that reads back as the same float.
    static std::string number(float value);
    static std::string quoted(std::string_view text);
    // A plain decimal number ("2", "-0.25", "1e3") that is the whole text, finite; read the same
    // on every platform (the floating-point std::from_chars is missing from some libraries).
    static std::optional<double> parseNumber(std::string_view text);

private:
    struct Field {
        std::string_view key;
        std::string_view text;
    };
    // Each line is made in one buffer that keeps its room, so writing a line allocates nothing.
    void emit(std::string_view ev, std::initializer_list<Field> fields);
    void objectEvent(std::string_view ev, const Object& o, std::string_view name, std::string_view value);
    void tapEvent(const Object& o, bool ok);
    void audioEvent(const Object& o, std::string_view clip, bool playing, std::string_view why);
    void volumeEvent(const Object& o, float value);
    void flagEvent(std::string_view ev, const Object& o, bool enabled);
    void scaleEvent(const Object& o, Vec3 value);
    void askEvent(const Object& item, std::string_view round, int choices);
    void answerEvent(const Object& item, std::string_view round, bool right, int newLevel);
    void countEvent(const Object& item, int n);
    void strokeEvent(const Object& item, int stroke, int done);
    void tracedEvent(const Object& item);
    void objectField(std::string_view ev, const Object& item, std::string_view name, std::string_view value);
    void integer(int value);
    // Starts the line: the frame's time and number and the event, then `"obj":PATH` when given.
    void head(std::string_view ev, const Object* o = nullptr);
    void key(std::string_view name);
    void text(std::string_view text);
    void path(const Object& o);
    void decimal(float value);
    void finish();

    Sink sink_;
    std::string line_;
    double time_ = 0.0;
    std::int64_t frame_ = 0;
};

}  // namespace ll
