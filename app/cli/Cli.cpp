/*
 * Turns the program's argument list into one subcommand call and an exit code. The subcommand's
 * name picks a row of option rules from a fixed table, the remaining arguments are checked against
 * that row and gathered into a Flags, and the matching run function gets the Flags with both
 * streams. Syntax faults end here with a short message on the error stream; whether a value makes
 * sense, such as a number's range, is not judged here. The subcommands share the small helpers for
 * the content folder and for usage errors.
 */
#include "Cli.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>

#include "Commands.h"
#include "Media.h"

#ifndef LL_DEFAULT_CONTENT
// Applies only when the build defines no folder of its own. Being a relative path, it is looked up
// from the working directory, not from the place of the binary.
#define LL_DEFAULT_CONTENT "content"
#endif

namespace ll {

namespace {

// Printed exactly as it stands, spaces and line breaks included. The text is separate from the
// table in commands(), which decides what is accepted, so an option added, renamed or dropped has
// to be changed in both places.
constexpr std::string_view kUsage =
    R"(Usage:
  littlelessons simulate [--content DIR] [--start SCENE] [--fps N] [--until SECONDS]
                         [--script FILE] [--trace FILE] [--load-delay SECONDS] [--pretty]
                         [--frames DIR [--frame-every SECONDS] [--size WxH]] [--audio FILE.wav]
                         [--settings FILE | --user-settings] [--save-settings] [--seed N]
  littlelessons check [--content DIR]
  littlelessons objects [--content DIR] [--scene NAME] [--bounds]
  littlelessons render [--content DIR] [--scene NAME] [--script FILE] [--at SECONDS]
                       [--out FILE.png] [--size WxH]
  littlelessons soak [--content DIR] [--seed N] [--runs K] [--events M] [--out FILE]
  littlelessons help

Commands:
  simulate   play a scene on a simulated clock, deliver the script's inputs and write the
             trace of everything observable (one JSON object a line)
  check      load every scene of the content and name each fault as FILE: PLACE: message
  objects    list the objects of a scene (default: every scene), depth first: the path,
             a tab, the type names of its components; with --bounds a tab and the box of
             its pictures in the first frame, "left top right bottom" in design units
             (empty when it draws nothing then)
  render     play a scene with a script up to a time and write that frame as a PNG
  soak       play the content with random taps, back presses and pauses from a seeded
             generator and check the app's invariants every frame; a broken one prints
             the input so far as a script for simulate (also written to --out)

Options:
  --content DIR          the content folder (default: $LITTLELESSONS_CONTENT, else the
                         bundled content)
  --start SCENE          the scene to start in (default "Main Menu")
  --fps N                frames per simulated second, a whole number from 11 to 1000 (default 60;
                         at 10 or fewer a frame could step over a cue)
  --until SECONDS        end the run at this time (default: 10 seconds after the script's last
                         input, or 60 seconds without inputs); the run also ends when the app quits
  --script FILE          inputs to deliver, one a line:
                           at SECONDS tap TARGET     (an object path or a unique object name)
                           at SECONDS tap-at X Y     (a point of the design space)
                           at SECONDS hold TARGET S  (a press on TARGET held S seconds)
                           at SECONDS move X Y       (the held press's finger slides to a point;
                                                     off its button, the press lifts)
                           at SECONDS back           (the back key)
                         '#' starts a comment; times go in order; an input at T is delivered
                         in the first frame whose time is at least T
  --trace FILE           write the JSON trace to FILE instead of standard output
  --load-delay SECONDS   hold every background load this long (default 0)
  --pretty               print a timeline for people instead of the JSON trace (with --trace,
                         the JSON goes to the file and the timeline to standard output)
  --scene NAME           (objects) the one scene to list; (render) the scene to draw
                         (default "Main Menu")
  --bounds               (objects) add each object's pictures' box in the first frame
  --frames DIR           (simulate) write numbered PNG frames DIR/frame-00000.png, ...
  --frame-every SECONDS  (simulate) one frame every so many seconds (default 1)
  --size WxH             the frames' size in pixels (default 1280x720); the 1280 x 720 stage
                         is letterboxed into it
  --audio FILE.wav       (simulate) mix everything that plays into a 44.1 kHz stereo WAV
  --settings FILE        (simulate) the parents' settings and what the child has played (default:
                         none, i.e. the defaults); a missing or unusable record reads as the
                         defaults
  --user-settings        (simulate) the same from $XDG_CONFIG_HOME/littlelessons/settings.json
                         (else ~/.config/littlelessons/settings.json)
  --save-settings        (simulate) write the record back at the end of the run
  --at SECONDS           (render) the time of the frame (default: 1 second after the script's
                         last input, or 0)
  --out FILE.png         (render) where to write the frame (default frame.png)
  --seed N               (simulate) seeds the game's draw of questions (default 1);
                         (soak) the first seed (default 1)
  --runs K               (soak) how many seeds, N to N+K-1 (default 1)
  --events M             (soak) random events per seed (default 2000)
  --out FILE             (soak) where a failing run's script goes (default soak-seed-N.txt)

Exit status: 0 normal end, 1 the content failed to load or check, 2 a bad command line or script.
)";

// One option a subcommand accepts, spelled with its leading dashes because the parser compares the
// whole name.
struct OptionRule {
    std::string_view name;
    // Decides whether the parser consumes the following argument as well. When false, a value
    // attached with '=' is refused.
    bool takesValue;
};

// Maps each subcommand to the options it accepts, so the same option can be valid for one and
// unknown to another: --seed passes for soak but not for render. A name listed here also needs its
// branch at the end of runCli, since a name without one falls through to runObjects.
const std::map<std::string_view, std::vector<OptionRule>>& commands() {
    // Built once, on the first call. The views point at string literals, which live as long as the
    // program, so iterators and references into the table stay valid.
    static const std::map<std::string_view, std::vector<OptionRule>> table = {
        {"simulate",
         {{"--content", true},
          {"--start", true},
          {"--fps", true},
          {"--until", true},
          {"--script", true},
          {"--trace", true},
          {"--load-delay", true},
          {"--pretty", false},
          {"--frames", true},
          {"--frame-every", true},
          {"--size", true},
          {"--audio", true},
          {"--settings", true},
          {"--user-settings", false},
          {"--seed", true},
          {"--save-settings", false}}},
        {"check", {{"--content", true}}},
        {"objects", {{"--content", true}, {"--scene", true}, {"--bounds", false}}},
        {"render",
         {{"--content", true},
          {"--scene", true},
          {"--script", true},
          {"--at", true},
          {"--out", true},
          {"--size", true}}},
        {"soak", {{"--content", true}, {"--seed", true}, {"--runs", true}, {"--events", true}, {"--out", true}}},
    };
    return table;
}

// Used for the first argument only. After a subcommand the bare word "help" is no request for help
// but an unexpected argument.
bool isHelp(std::string_view a) { return a == "--help" || a == "-h" || a == "help"; }

}  // namespace

namespace cli {

// An explicit option beats the environment. A variable that is set but empty counts as not set,
// while an empty --content value is still returned as given.
std::filesystem::path contentDir(const Flags& flags) {
    if (auto dir = flags.get("--content")) return *dir;
    if (const char* env = std::getenv("LITTLELESSONS_CONTENT"); env && *env) return env;
    return LL_DEFAULT_CONTENT;
}

// The command is empty until runCli has recognised one, which also drops the space before the
// colon: "littlelessons: unknown command 'x'" against "littlelessons check: --content is given
// twice". Returning the exit code lets callers report and leave in one statement.
int usageError(const Flags& flags, std::string_view message, std::ostream& err) {
    err << "littlelessons" << (flags.command.empty() ? "" : " ") << flags.command << ": " << message << "\n"
        << "Try 'littlelessons --help'.\n";
    return kExitUsage;
}

}  // namespace cli

// Arguments are read left to right and the first fault ends the run, so no subcommand starts on a
// command line that is only partly understood. The program's own name is not expected in args;
// args[0] is already the subcommand.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    cli::Flags flags;
    if (args.empty()) {
        // Calling with nothing is a usage fault, so the text goes to the error stream with status
        // 2; asking for help prints the same text to the normal output with status 0.
        err << kUsage;
        return cli::kExitUsage;
    }
    if (isHelp(args[0])) {
        out << kUsage;
        return cli::kExitOk;
    }
    auto command = commands().find(args[0]);
    if (command == commands().end()) return cli::usageError(flags, "unknown command '" + args[0] + "'", err);
    // Set only after the lookup succeeded, so later error messages name a command that exists.
    flags.command = args[0];

    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Tested before the option rules because no row of the table lists it. It takes effect
        // where it stands: a fault further left is reported first, and anything further right is
        // not looked at.
        if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return cli::kExitOk;
        }
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        // Single-dash words other than -h therefore end here too.
        if (arg.rfind("--", 0) != 0) return cli::usageError(flags, "unexpected argument '" + arg + "'", err);
        // Both "--fps 30" and "--fps=30".
        const std::size_t eq = arg.find('=');
        // Without '=' eq is npos and substr yields the whole argument. For "--fps=30" eq is 5, so
        // the name is "--fps" and the value, taken from position 6, is "30".
        const std::string name = arg.substr(0, eq);
        const auto& rules = command->second;
        auto rule = std::find_if(rules.begin(), rules.end(), [&](const OptionRule& s) { return s.name == name; });
        if (rule == rules.end()) return cli::usageError(flags, "unknown option '" + name + "'", err);
        // A repeat is an error rather than a silent override, so the emplace below always finds
        // its key free.
        if (flags.has(name)) return cli::usageError(flags, name + " is given twice", err);
        std::string value;
        if (rule->takesValue) {
            if (eq != std::string::npos) {
                // Cut at the first '=', so a value may hold more of them: "--out=a=b" gives "a=b".
                // "--out=" gives an empty value and does not reach for the next argument.
                value = arg.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                // Advances the loop's own index so that the value is not parsed as an option next.
                // It is taken whatever it looks like, even with leading dashes, so "--until -1"
                // hands "-1" to the command.
                value = args[++i];
            } else {
                return cli::usageError(flags, name + " needs a value", err);
            }
        } else if (eq != std::string::npos) {
            return cli::usageError(flags, name + " takes no value", err);
        }
        // An option without a value is stored with an empty string; its presence is the signal, so
        // test it with has().
        flags.values.emplace(name, std::move(value));
    }

    if (flags.command == "simulate") return cli::runSimulate(flags, out, err);
    if (flags.command == "check") return cli::runCheck(flags, out, err);
    // Drawing needs the media library, so render is reached through its function table and not
    // called directly. When the table cannot be had, the reason is printed and the status is 1,
    // not the usage status, since the command line itself was fine.
    if (flags.command == "render") {
        std::string why;
        const cli::MediaCommands* media = cli::mediaCommands(why);
        if (!media) {
            err << "littlelessons render: " << why << '\n';
            return cli::kExitContent;
        }
        return media->render(flags, out, err);
    }
    if (flags.command == "soak") return cli::runSoak(flags, out, err);
    // Only objects is left here, because the table lookup has already turned away names it does
    // not list.
    return cli::runObjects(flags, out, err);
}

}  // namespace ll
