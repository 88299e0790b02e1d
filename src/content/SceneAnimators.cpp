/*
 * Reads the "controllers" object of a scene file into AnimatorControllers, kept by name in
 * r.controllers. The states of a controller are read before its default and its transitions,
 * because those name states in the file but are stored as indices into the controller's states.
 * Faults go to r.faults and reading carries on where it can, so a controller's presence in
 * r.controllers does not mean that it had no faults.
 */
#include <memory>
#include <string_view>
#include <unordered_map>

#include "content/SceneParts.h"

namespace ll {

namespace {

// Stores nothing when the value is not an object or has no list of states; after that point the
// controller is stored whatever faults its parts have.
void readController(SceneFileReader& r, const std::string& name, const JsonValue& v, const std::string& place) {
    if (!v.is_object()) {
        r.faults.error(place, "a controller is an object with \"states\"");
        return;
    }
    reportUnknownFields(r, v, place, {"states", "transitions", "default"});
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    auto states = v.find("states");
    if (states == v.end() || !states->is_array() || states->empty()) {
        r.faults.error(place + "/states", "a controller needs at least one state");
        return;
    }
    // The states by name (the first of a name), so that every test of a name costs the same
    // however many states the controller has.
    std::unordered_map<std::string_view, int> byName;
    // The index of a state in c->states, or -1 for an unknown name. It is of use only after the
    // loop below has filled byName.
    const auto stateIndex = [&](const std::string& stateName) {
        auto it = byName.find(stateName);
        return it == byName.end() ? -1 : it->second;
    };
    for (std::size_t i = 0; i < states->size(); ++i) {
        const JsonValue& s = (*states)[i];
        const std::string sp = place + "/states/" + std::to_string(i);
        if (!s.is_object()) {
            r.faults.error(sp, "a state is an object {name, length, loop}");
            continue;
        }
        reportUnknownFields(r, s, sp, {"name", "length", "loop", "clip"});
        AnimatorState state;
        auto n = s.find("name");
        if (n == s.end() || !n->is_string() || n->get<std::string>().empty()) {
            r.faults.error(sp + "/name", "a state needs a name");
            continue;
        }
        state.name = n->get<std::string>();
        // The index is the place in c->states, not in the file: if /states/0 is skipped, /states/1
        // gets index 0. The key is a view of the JSON's own text, since state.name is moved away
        // below. For a repeated name emplace keeps the first index.
        if (!byName.emplace(n->text(), static_cast<int>(c->states.size())).second)
            r.faults.error(sp + "/name", "two states are named '" + state.name + "'");
        auto len = s.find("length");
        if (len == s.end() || !isPositiveFloat(*len))
            r.faults.error(sp + "/length", "a state's length is a number of seconds above 0");
        else
            state.length = len->get<double>();
        if (auto loop = s.find("loop"); loop != s.end()) {
            if (!loop->is_boolean())
                r.faults.error(sp + "/loop", "must be true or false");
            else
                state.loop = loop->get<bool>();
        }
        if (auto clip = s.find("clip"); clip != s.end()) {
            // The parser is optional in the registry; without one, a clip is a fault rather than
            // being silently dropped.
            if (!r.registry.animationClipParser)
                r.faults.error(sp + "/clip", "animation clips are not supported here");
            else
                state.clip = r.registry.animationClipParser(*clip, r.faults, sp + "/clip");
        }
        // A state with a bad length, loop or clip is still added, so that transitions and the
        // default that name it do not bring up further faults. A repeated name is added too, but
        // lookups by name find the first.
        c->states.push_back(std::move(state));
    }
    if (auto d = v.find("default"); d != v.end()) {
        // The string test guards the get; a value of another type is reported like an unknown
        // name.
        if (!d->is_string() || stateIndex(d->get<std::string>()) < 0)
            r.faults.error(place + "/default", "the controller has no state " + describeJson(*d));
        else
            c->defaultState = stateIndex(d->get<std::string>());
    }
    if (auto ts = v.find("transitions"); ts != v.end()) {
        if (!ts->is_array()) {
            r.faults.error(place + "/transitions", "must be an array");
        } else {
            for (std::size_t i = 0; i < ts->size(); ++i) {
                const JsonValue& t = (*ts)[i];
                const std::string tp = place + "/transitions/" + std::to_string(i);
                if (!t.is_object()) {
                    r.faults.error(tp, "a transition is an object {from, to, exitTime, duration}");
                    continue;
                }
                reportUnknownFields(r, t, tp, {"from", "to", "exitTime", "duration"});
                AnimatorTransition tr;
                // Falls only for an unknown end. A bad exitTime or duration is reported, but the
                // transition is kept with the member's initial value.
                bool ok = true;
                // Both ends are looked up before giving up, so one load reports both when both are
                // wrong.
                for (const char* end : {"from", "to"}) {
                    auto e = t.find(end);
                    const int index = e != t.end() && e->is_string() ? stateIndex(e->get<std::string>()) : -1;
                    if (index < 0) {
                        r.faults.error(tp + "/" + end, "the controller has no state " +
                                                           (e == t.end() ? "(missing)" : describeJson(*e)));
                        ok = false;
                    }
                    (std::string_view(end) == "from" ? tr.from : tr.to) = index;
                }
                if (auto x = t.find("exitTime"); x != t.end()) {
                    // The sign is tested on the double, before the value is narrowed to the float
                    // that is stored.
                    if (!isFloatNumber(*x) || x->get<double>() < 0.0)
                        r.faults.error(tp + "/exitTime", "must be a normalized time of 0 or more");
                    else
                        tr.exitTime = x->get<float>();
                }
                if (auto d = t.find("duration"); d != t.end()) {
                    if (!isFloatNumber(*d) || d->get<double>() < 0.0)
                        r.faults.error(tp + "/duration", "must be a number of seconds of 0 or more");
                    else
                        tr.duration = d->get<double>();
                }
                // An unknown end has left -1 in from or to, which must not index the states on the
                // next line. For ends "Idle" and "Zoom" the name becomes "Idle -> Zoom".
                if (!ok) continue;
                tr.name = c->states[tr.from].name + " -> " + c->states[tr.to].name;
                c->transitions.push_back(std::move(tr));
            }
        }
    }
    // Takes the place of a controller already stored under this name.
    r.controllers[name] = std::move(c);
}

}  // namespace

void readControllers(SceneFileReader& r, const JsonValue& v) {
    if (!v.is_object()) {
        r.faults.error("/controllers", "must be an object of named controllers");
        return;
    }
    // Each controller is read on its own, so a fault in one does not keep the next from being
    // read. The name becomes part of the place, as in /controllers/Door/states/0.
    for (const auto& [key, c] : v.items()) {
        const std::string name(key);
        readController(r, name, c, "/controllers/" + name);
    }
}

}  // namespace ll
