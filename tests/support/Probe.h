#pragma once

// A test-only component that records its hooks into a log shared by every probe of a test, and runs
// whatever the test hangs on its object's name for each hook. Register it into a TestWorld's registry
// before adding scenes: `test::ProbeHub hub; hub.install(t.registry);`.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "content/ComponentRegistry.h"
#include "host/World.h"

namespace ll::test {

class Probe;

struct ProbeHub {
    using Hook = std::function<void(Probe&)>;
    // Keyed by the probe's object name.
    std::map<std::string, Hook, std::less<>> awake, start, update, hit;
    // "FRAME NAME WHAT", in the order things happened.
    std::vector<std::string> log;
    bool logUpdates = true;

    void install(ComponentRegistry& registry);

    // The log lines of one frame.
    std::vector<std::string> frame(std::int64_t n) const {
        std::vector<std::string> out;
        const std::string prefix = std::to_string(n) + " ";
        for (const std::string& line : log)
            if (line.starts_with(prefix)) out.push_back(line);
        return out;
    }
    bool has(std::string_view line) const {
        for (const std::string& l : log)
            if (l == line) return true;
        return false;
    }
};

class Probe : public ComponentOf<Probe> {
public:
    static constexpr std::string_view kTypeName = "Probe";

    explicit Probe(ProbeHub& hub) : hub_(hub) {}

    void Awake() override { run("Awake", hub_.awake); }
    void Start() override { run("Start", hub_.start); }
    void Update() override { run("Update", hub_.update, hub_.logUpdates); }
    void Hit() { run("Hit", hub_.hit); }
    void HitWith(Object& argument) { note("HitWith " + argument.name()); }

    void note(std::string_view what) {
        hub_.log.push_back(std::to_string(world().frame()) + " " + object().name() + " " + std::string(what));
    }
    ProbeHub& hub() { return hub_; }

private:
    void run(std::string_view hook, const std::map<std::string, ProbeHub::Hook, std::less<>>& hooks, bool log = true) {
        if (log) note(hook);
        if (auto it = hooks.find(object().name()); it != hooks.end()) it->second(*this);
    }

    ProbeHub& hub_;
};

inline void ProbeHub::install(ComponentRegistry& registry) {
    registry.add({"Probe",
                  [this](SettingsReader&) {
                      return ComponentBlueprint{"Probe", [this] { return std::make_unique<Probe>(*this); }, {}};
                  },
                  {operation<&Probe::Hit>("Hit"),
                   objectOperation<Probe>("HitWith", [](Probe& p, Object& o) { p.HitWith(o); })}});
}

}  // namespace ll::test
