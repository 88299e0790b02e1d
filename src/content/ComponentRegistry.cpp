/*
 * Keeps the component types by name and adds the host's own. A type's parse function reads the
 * settings once, through a SettingsReader, and returns a blueprint whose maker holds its own copy
 * of them, so components can be built after the reader is gone and more than once. What a
 * component needs from the rest of the scene is left to a separate link step, which is given the
 * scene's index.
 */
#include "content/ComponentRegistry.h"

#include "content/SettingsReader.h"
#include "host/Object.h"

namespace ll {

// The first operation of that name wins. The pointer leads into `operations`, so it holds only
// while that list is unchanged.
const Operation* ComponentType::findOperation(std::string_view operationName) const {
    for (const Operation& op : operations)
        if (op.name == operationName) return &op;
    return nullptr;
}

void ComponentRegistry::add(ComponentType type) {
    // Copied out first, as the name is part of the type being moved. A type added under a name
    // already there replaces the earlier one.
    std::string name = type.name;
    types_.insert_or_assign(std::move(name), std::move(type));
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [name, type] : types_) out.push_back(name);
    return out;
}

void registerHostComponents(ComponentRegistry& registry) {
    registry.add(
        {"Animator",
         [](SettingsReader& s) {
             auto controller = s.controller("controller");
             return ComponentBlueprint{"Animator", [controller] { return std::make_unique<Animator>(controller); }, {}};
         },
         {}});
    registry.add({"AudioSource",
                  [](SettingsReader& s) {
                      AudioSource::Settings settings;
                      settings.clip = s.clip("clip");
                      settings.volume = s.number("volume", 1.0f);
                      // A volume out of range is reported but the blueprint is still returned, so
                      // the settings after it are read in the same pass.
                      if (settings.volume < 0.0f || settings.volume > 1.0f)
                          s.error("volume", "must be between 0 and 1");
                      settings.loop = s.flag("loop", false);
                      settings.playWhenEnabled = s.flag("playWhenEnabled", true);
                      settings.enabled = s.flag("enabled", false);
                      return ComponentBlueprint{
                          "AudioSource", [settings] { return std::make_unique<AudioSource>(settings); }, {}};
                  },
                  {}});
    registry.add({"Button",
                  [](SettingsReader& s) {
                      const bool enabled = s.flag("enabled", true);
                      // Null when the button has no `onTap`, and the blueprint then gets no link
                      // step. The cast in that step relies on this blueprint's own maker building
                      // a Button.
                      auto bind = s.has("onTap") ? s.binding("onTap") : nullptr;
                      ComponentBlueprint bp{"Button", [enabled] { return std::make_unique<Button>(enabled); }, {}};
                      if (bind)
                          bp.link = [bind](Component& c, const SceneIndex& index) {
                              bind(static_cast<Button&>(c), index);
                          };
                      return bp;
                  },
                  {}});
    registry.add({"Image",
                  [](SettingsReader& s) {
                      const bool enabled = s.flag("enabled", true);
                      return ComponentBlueprint{"Image", [enabled] { return std::make_unique<Image>(enabled); }, {}};
                  },
                  {}});
}

}  // namespace ll
