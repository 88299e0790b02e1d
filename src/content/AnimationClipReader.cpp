/*
 * Turns a JSON object into an animation clip: a track of timed, eased values for each channel, and
 * clips for named children one level down. The public function hands over to one parser, which
 * reads the children by calling itself, then the keyframes, and last gives late-starting tracks a
 * key at 0. Faults go to the shared Diagnostics with their place, and reading goes on past most of
 * them, so one pass can report several. Any fault makes the result null, so a caller never gets a
 * half-read clip.
 */
#include "content/AnimationClipReader.h"

#include <cmath>
#include <string>

#include "host/Diagnostics.h"
#include "json/JsonValue.h"

namespace ll {

namespace {

struct EaseName {
    const char* name;
    Ease ease;
};
// Names match exactly, case included. The fault message for a bad ease spells out the same names
// by hand, so a new entry has to be added there too.
constexpr EaseName kEases[] = {
    {"linear", Ease::Linear}, {"easeIn", Ease::EaseIn}, {"easeOut", Ease::EaseOut}, {"easeInOut", Ease::EaseInOut},
    {"spring", Ease::Spring}, {"bounce", Ease::Bounce}, {"hold", Ease::Hold}};

// Tests the type first, so that get is called on numbers alone. The isfinite test matters because
// the JSON reader can be asked to give numbers past range as infinities.
bool finite(const JsonValue& v) { return v.is_number() && std::isfinite(v.get<double>()); }

}  // namespace

namespace {

// Declared ahead because the public function stands before the definition.
std::shared_ptr<AnimationClip> parseClip(const JsonValue& value, Diagnostics& faults, const std::string& place,
                                         bool withChildren);

}  // namespace

// Returns null if the value has any fault; place is the prefix of each place reported.
std::shared_ptr<const AnimationClip> parseAnimationClip(const JsonValue& value, Diagnostics& faults,
                                                        const std::string& place) {
    return parseClip(value, faults, place, true);
}

namespace {

// withChildren is true for the clip itself and false for a child's track, which limits the
// recursion to one level: a "children" field inside a child's track is an unknown field.
std::shared_ptr<AnimationClip> parseClip(const JsonValue& value, Diagnostics& faults, const std::string& place,
                                         bool withChildren) {
    if (!value.is_object()) {
        faults.error(place, "a clip is an object {\"keys\": [...]}");
        return nullptr;
    }
    // Kept apart from faults, which may already hold errors from elsewhere that must not refuse
    // this clip.
    bool ok = true;
    auto fail = [&](const std::string& where, const std::string& message) {
        faults.error(where, message);
        ok = false;
    };
    // A second name for this lambda, since the loop over a keyframe's fields declares its own fail
    // that hides it.
    const auto& failAt = fail;
    for (const auto& [key, v] : value.items())
        if (key != "keys" && !(withChildren && key == "children"))
            fail(place + "/" + std::string(key), "unknown field");
    // Gathered here because the clip does not exist yet; moved into it at the end.
    std::vector<AnimationClip::ChildTrack> children;
    if (auto c = value.find("children"); withChildren && c != value.end()) {
        if (!c->is_object()) {
            fail(place + "/children", "the children's tracks are an object {\"NAME\": {\"keys\": [...]}}");
        } else {
            for (const auto& [name, track] : c->items()) {
                const std::string cp = place + "/children/" + std::string(name);
                if (name.empty() || name.find('/') != std::string::npos) {
                    fail(cp, "a child's track is named after a child of the object (a name without '/')");
                    continue;
                }
                // A null result has already reported its own faults, so the else branch just marks
                // this clip as refused.
                if (auto clip = parseClip(track, faults, cp, false))
                    children.push_back({std::string(name), std::move(clip)});
                else
                    ok = false;
            }
        }
    }
    auto keys = value.find("keys");
    // Keys are required even when there are children. Returning here also guarantees the first
    // keyframe that the code after the loop reads.
    if (keys == value.end() || !keys->is_array() || keys->empty()) {
        fail(place + "/keys", "a clip needs at least one keyframe");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    float previous = 0.0f;
    for (std::size_t i = 0; i < keys->size(); ++i) {
        const JsonValue& k = (*keys)[i];
        // The keyframe's place, made only for a message.
        const auto kp = [&] { return place + "/keys/" + std::to_string(i); };
        if (!k.is_object()) {
            fail(kp(), "a keyframe is an object {at, x, y, scale, rotation, opacity, toCentre, layer, ease}");
            continue;
        }
        float at = 0.0f;
        auto atField = k.find("at");
        // The order matters: the field must exist and be a finite number before its value is read.
        // Without a usable time the keyframe's other fields cannot be placed, so the rest of it is
        // skipped.
        if (atField == k.end() || !finite(*atField) || atField->get<double>() < 0.0 || atField->get<double>() > 1.0) {
            fail(kp() + "/at", "a keyframe's time is a normalized time from 0 to 1");
            continue;
        }
        at = atField->get<float>();
        // Equal times pass: 0, 0.5, 0.5 is in order, 0.5 then 0.4 is not. A fault here does not
        // skip the keyframe, so its other fields are still checked.
        if (i > 0 && at < previous) fail(kp() + "/at", "keyframes go in time order");
        previous = at;
        Ease ease = Ease::Linear;
        // Captures ease by reference, so it stamps the value read just below. Reading the ease
        // before the loop over the fields makes their order in the JSON irrelevant.
        auto add = [&](int channel, float v) { clip->tracks[static_cast<size_t>(channel)].push_back({at, v, ease}); };
        if (auto e = k.find("ease"); e != k.end()) {
            // Stays null for a value that is not a string as well as for an unknown name, so both
            // get the same message.
            const EaseName* found = nullptr;
            if (e->is_string())
                for (const EaseName& n : kEases)
                    if (e->get<std::string>() == n.name) found = &n;
            if (!found)
                fail(kp() + "/ease", "must be one of linear, easeIn, easeOut, easeInOut, spring, bounce, hold");
            else
                ease = found->ease;
        }
        for (const auto& [key, v] : k.items()) {
            // The field's place, made only for a message.
            const auto fail = [&, key = key](const char* message) { failAt(kp() + "/" + std::string(key), message); };
            if (key == "at" || key == "ease") continue;
            // One number sets both axes: 2 gives ScaleX 2 and ScaleY 2, while [2, 3] sets them
            // apart.
            if (key == "scale") {
                if (finite(v)) {
                    add(AnimationClip::ScaleX, v.get<float>());
                    add(AnimationClip::ScaleY, v.get<float>());
                } else if (v.is_array() && v.size() == 2 && finite(v[0]) && finite(v[1])) {
                    add(AnimationClip::ScaleX, v[0].get<float>());
                    add(AnimationClip::ScaleY, v[1].get<float>());
                } else {
                    fail("must be a number or [x, y]");
                }
                continue;
            }
            if (key == "layer") {
                // Layers step from key to key.
                if (!finite(v) || v.get<double>() != std::floor(v.get<double>()) || std::abs(v.get<double>()) > 1000.0)
                    fail("must be a whole number from -1000 to 1000");
                else
                    clip->tracks[AnimationClip::Layer].push_back({at, v.get<float>(), Ease::Hold});
                continue;
            }
            // Stays -1 when no name below matches, which marks the field as unknown.
            int channel = -1;
            bool unit = false;  // limited to 0..1
            if (key == "x")
                channel = AnimationClip::X;
            else if (key == "y")
                channel = AnimationClip::Y;
            else if (key == "rotation")
                channel = AnimationClip::Rotation;
            else if (key == "opacity")
                channel = AnimationClip::Opacity, unit = true;
            else if (key == "toCentre")
                channel = AnimationClip::ToCentre, unit = true;
            if (channel < 0) {
                fail("unknown field");
                continue;
            }
            if (!finite(v) || (unit && (v.get<double>() < 0.0 || v.get<double>() > 1.0))) {
                fail(unit ? "must be a number from 0 to 1" : "must be a number");
                continue;
            }
            add(channel, v.get<float>());
        }
    }
    // Past this point each keyframe is an object with a valid time and, if given, a known ease, so
    // the code below reads them without testing again.
    if (!ok) return nullptr;
    // A channel first set after 0 moves there from rest, eased as the clip's key at 0 says.
    Ease startEase = Ease::Linear;
    // Applies just when the first keyframe is at 0; if it comes later, the added keys are linear.
    if (const JsonValue& first = keys->front(); first.contains("ease") && first["at"].get<double>() == 0.0)
        for (const EaseName& n : kEases)
            if (first["ease"].get<std::string>() == n.name) startEase = n.ease;
    // With a first key at 0 eased "easeOut" that sets x alone, and y first set at 0.5, y gets a
    // key at 0 with its rest value and EaseOut. Inserting at the front keeps the track in time
    // order; a channel that is never set keeps an empty track.
    for (int c = 0; c < AnimationClip::kChannels; ++c) {
        auto& track = clip->tracks[static_cast<size_t>(c)];
        if (!track.empty() && track.front().at > 0.0f)
            track.insert(track.begin(), {0.0f, kChannelRest[static_cast<size_t>(c)],
                                         c == AnimationClip::Layer ? Ease::Hold : startEase});
    }
    clip->children = std::move(children);
    return clip;
}

}  // namespace

}  // namespace ll
