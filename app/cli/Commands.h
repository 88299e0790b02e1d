#pragma once

#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ll::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitContent = 1;  // the content failed to load or check
inline constexpr int kExitUsage = 2;    // a bad command line or script

// The options of one subcommand as given: "--fps" -> "30"; a flag without value maps to "".
struct Flags {
    std::string command;
    std::map<std::string, std::string, std::less<>> values;

    bool has(std::string_view name) const { return values.find(name) != values.end(); }
    std::optional<std::string> get(std::string_view name) const {
        auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
};

// --content, else $LITTLELESSONS_CONTENT, else the bundled content folder.
std::filesystem::path contentDir(const Flags& flags);

// Writes "littlelessons COMMAND: MESSAGE" and a hint to the usage, and returns kExitUsage.
int usageError(const Flags& flags, std::string_view message, std::ostream& err);

int runSimulate(const Flags& flags, std::ostream& out, std::ostream& err);
int runCheck(const Flags& flags, std::ostream& out, std::ostream& err);
int runObjects(const Flags& flags, std::ostream& out, std::ostream& err);
int runRender(const Flags& flags, std::ostream& out, std::ostream& err);

}  // namespace ll::cli
