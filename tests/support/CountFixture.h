/*
 * Builds the text of a lesson by patching the game's parsed fixture in place. Controllers and
 * clips are set by name first, then each counted shape's model gains a total, and the groups,
 * voices, question and start button are appended under the game and play objects. One table of
 * shapes and counts drives the totals and the groups alike, and the tap arguments repeat the paths
 * those groups end up at, so names and paths have to change together.
 */
#pragma once

// The game's fixture with Count it's parts: groups of one, two and three objects for three of its
// shapes (the others have none: they may be offered as answers, never asked), the counting voices,
// the totals and "How many?", clips of 0.25 to 0.5 s.

#include <functional>
#include <map>
#include <string>

#include "support/GameWorld.h"

namespace ll::test {

// Each key names a model already in the fixture, and also its group and its total's clip: Circle
// gives totalCircle.
inline const std::map<std::string, int> kGroups = {{"Circle", 2}, {"Square", 3}, {"Triangle", 1}};
// Has to match where the Groups object is appended below, since the objects' tap arguments are
// built from it.
inline const std::string kGroupsPath = "Level/Canvas/Game/Groups";

// The fixture with Count it's parts; `edit` changes them further.
inline std::string countFixture(const std::function<void(JsonDoc&)>& edit = {}) {
    return editedFixture(kGameFixture, [&edit](JsonDoc& j) {
        set(j, "/controllers/counted", jsonIn(j, R"({"states": [{"name": "New State", "length": 1.0, "loop": true},
                                                 {"name": "Lit", "length": 0.25},
                                                 {"name": "Glow", "length": 0.5, "loop": true}]})"));
        set(j, "/clips/howMany", jsonIn(j, R"({"length": 0.5})"));
        // Both gather array elements joined by commas; the brackets are added when they are
        // parsed.
        std::string voices, groups;
        // Runs to 3, the largest count in kGroups; a bigger group would need more clips and voices
        // here.
        for (int k = 1; k <= 3; ++k) {
            set(j, "/clips/count" + std::to_string(k), jsonIn(j, R"({"length": 0.25})"));
            voices += std::string(k > 1 ? "," : "") + R"({"name": ")" + std::to_string(k) +
                      R"(", "components": [{"type": "AudioSource", "clip": "count)" + std::to_string(k) + "\"}]}";
        }
        for (const auto& [name, n] : kGroups) {
            set(j, "/clips/total" + name, jsonIn(j, R"({"length": 0.5})"));
            append(j, objectAt(j, kModels + "/" + name)["children"],
                   jsonIn(j, R"({"name": "Total", "components": [{"type": "CountItTotal"},
                                             {"type": "AudioSource", "clip": "total)" +
                                 name + "\"}]}"));
            std::string objects;
            for (int k = 1; k <= n; ++k) {
                // The second object of Square is "Square 2", and its button passes
                // Level/Canvas/Game/Groups/Square/Square 2.
                const std::string o = name + " " + std::to_string(k);
                objects += std::string(k > 1 ? "," : "") + R"({"name": ")" + o + R"(", "components": [
                    {"type": "Button", "enabled": false, "onTap": {"target": "Level/Canvas/Game", "component": "FindIt",
                     "operation": "CountObject", "argument": ")" +
                           kGroupsPath + "/" + name + "/" + o + R"("}},
                    {"type": "Animator", "controller": "counted"}]})";
            }
            // The group starts at scale 0, and its objects' buttons start disabled.
            groups += std::string(groups.empty() ? "" : ",") + R"({"name": ")" + name +
                      R"(", "transform": {"scale": 0}, "children": [)" + objects + "]}";
        }
        JsonNode& game = objectAt(j, "Level/Canvas/Game")["children"];
        append(j, game,
               jsonIn(j, R"({"name": "Groups", "components": [{"type": "CountItGroups"}], "children": [)" + groups +
                             "]}"));
        append(j, game,
               jsonIn(j, R"({"name": "Voices", "components": [{"type": "CountItVoices"}], "children": [)" + voices +
                             "]}"));
        append(j, game, jsonIn(j, R"({"name": "HowMany", "components": [{"type": "CountItQuestion"},
                                                   {"type": "AudioSource", "clip": "howMany"}]})"));
        append(j, objectAt(j, "Level/Canvas/Play")["children"],
               jsonIn(j, R"({"name": "Count", "components": [{"type": "CountItButton"},
                         {"type": "Button", "onTap": {"target": "Level/Canvas/Game", "component": "FindIt",
                          "operation": "StartCount"}}, {"type": "Image"}]})"));
        // Runs last, so it can alter or remove anything added above; an empty function would throw
        // if called.
        if (edit) edit(j);
    });
}

}  // namespace ll::test
