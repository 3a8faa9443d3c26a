/*
 * Turns an argument list into one command call and one exit code. The two shorter runCli overloads
 * forward to the one that takes an input stream; it declares options bound to its local variables,
 * lets CLI11 fill them, then checks seed, paths, sizes and frame counts itself. The order matters:
 * parse errors and help come first because they need no data directory, then the shared
 * ProgramOptions are completed, then the chosen command's own arguments are checked, and only then
 * does the command run. The command's result passes through `finish`, which also notices output
 * that could not be written.
 */
#include "app/cli.h"

#include <charconv>
#include <iostream>
#include <ostream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/commands.h"
#include "app/game_scenes.h"
#include "app/paths.h"
#include "app/scenario.h"
#include "platform/engine/prefs.h"

namespace carsim::app {

namespace {

// Full help of one command (or of the program), whatever was parsed.
std::string helpOf(const CLI::App& app, const std::string& prefix) {
    // CLI11's own App::help hands over to a subcommand that was parsed, which during `carsim help
    // run` would be the help command itself. Asking the formatter directly gives the help of
    // exactly the `app` passed in.
    return app.get_formatter()->make_help(&app, prefix, CLI::AppFormatMode::Normal);
}

// Joins the names with ", " in the order they were declared. The empty filter function matters
// here and in the helpers below: with it CLI11 returns every declared subcommand, while the call
// without arguments returns just the parsed ones.
std::string commandNames(const CLI::App& app) {
    std::string out;
    for (const CLI::App* sub : app.get_subcommands(std::function<bool(const CLI::App*)>{}))
        out += (out.empty() ? "" : ", ") + sub->get_name();
    return out;
}

// The command that was named last ("prefs" in "carsim prefs bogus"): left-over
// arguments fall through to the program, but were given to it.
const CLI::App& deepestCommand(const CLI::App& app) {
    // Goes down one parsed command per call: for `carsim prefs get` from the program to prefs to
    // get, where no child is parsed and the recursion ends. With nothing parsed the result is
    // `app` itself.
    for (const CLI::App* sub : app.get_subcommands(std::function<bool(const CLI::App*)>{}))
        if (sub->parsed()) return deepestCommand(*sub);
    return app;
}

// remaining() gives only what this level kept, so the parsed subcommands are asked in turn. A
// level's own words come before those of its subcommands, which decides the one badArguments
// reports.
std::vector<std::string> leftOver(const CLI::App& app) {
    std::vector<std::string> out = app.remaining();
    for (const CLI::App* sub : app.get_subcommands(std::function<bool(const CLI::App*)>{}))
        if (sub->parsed())
            for (auto& a : leftOver(*sub)) out.push_back(std::move(a));
    return out;
}

// Builds the path from the end: "set", then "prefs set", then "carsim prefs set". The root has no
// parent and ends the loop.
std::string commandPath(const CLI::App& app) {
    std::string path = app.get_name();
    for (const CLI::App* p = app.get_parent(); p; p = p->get_parent()) path = p->get_name() + " " + path;
    return path;
}

// One line for a bad command line, naming what was wrong.
std::string badArguments(const CLI::App& app, const CLI::ParseError& e) {
    // Left-over words are looked at before the text of the exception. For `carsim bogus` CLI11 may
    // complain of a missing command, but naming "bogus" shows the user what to correct.
    const std::vector<std::string> extra = leftOver(app);
    if (!extra.empty()) {
        const CLI::App* where = &deepestCommand(app);
        const std::string& arg = extra.front();
        if (!arg.empty() && arg[0] == '-')
            return fmt::format("unknown option '{}' for '{}'", shown(arg), commandPath(*where));
        // A command that needs a subcommand read the word as a command name, others as a surplus
        // argument. So `carsim prefs bogus` gives "unknown command 'bogus' of 'carsim prefs'" with
        // the five prefs commands, `carsim bogus` lists the program's commands, and `carsim tour
        // bogus` gives "unexpected argument 'bogus' for 'carsim tour'".
        bool wantsCommand = where->get_require_subcommand_min() > 0;
        if (wantsCommand && where->get_parent())
            return fmt::format("unknown command '{}' of '{}' (commands: {})", shown(arg), commandPath(*where),
                               commandNames(*where));
        if (wantsCommand) return fmt::format("unknown command '{}' (commands: {})", shown(arg), commandNames(*where));
        return fmt::format("unexpected argument '{}' for '{}'", shown(arg), commandPath(*where));
    }
    // With nothing left over, the fault lies in a known option or a missing argument, such as no
    // KEY after `prefs get`, and the exception's message says which.
    return oneLine(e.what());
}

// "1560x720" → 1560, 720.
bool parseSize(const std::string& text, int& w, int& h) {
    // For "1560x720" the separator is at index 4, so characters 0 to 3 give the width and those
    // from 5 on the height.
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    const char* b = text.data();
    auto [we, wbad] = std::from_chars(b, b + x, w);
    auto [he, hbad] = std::from_chars(b + x + 1, b + text.size(), h);
    // Both numbers must use up their whole part: "1280x720px" and "1280x720x2" stop early and are
    // refused, "x720" has no width, and an overflowing number sets the error code. from_chars does
    // accept a minus sign for int, so the lower bound is what keeps negative sizes out. `w` and
    // `h` may have been written even when the result is false.
    return wbad == std::errc() && hbad == std::errc() && we == b + x && he == b + text.size() && w >= 1 && h >= 1 &&
           w <= 16384 && h <= 16384;
}

}  // namespace

// Starts at 1 because argv[0] is the program's name, which the other overloads do not expect.
int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return runCli(args, std::cin, out, err);
}

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return runCli(args, std::cin, out, err);
}

// Options hold references to the locals of this function, so each local is declared before the
// option that fills it and outlives the parse. A local's value before the parse is the option's
// default.
int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    CLI::App app{"carsim: the game logic of an open-world car game on a small headless engine"};
    app.name("carsim");
    // Exactly one command: a bare `carsim` is a parse error and ends with exit code 2.
    app.require_subcommand(1);
    // Must stay ahead of the add_subcommand calls, since CLI11 copies this setting into a
    // subcommand when it is created.
    app.fallthrough();  // global options may follow the command too; subcommands inherit this
    app.set_version_flag("--version", std::string("carsim ") + CARSIM_VERSION);

    const std::string storeDefault = engine::PrefStore::defaultPath();
    // The search runs before the parse, even if --data is then given, because the help text of
    // --data names the directory found or the places looked in.
    const DataDirSearch search = findDataDir(dataDirCandidates(programPath()));
    ProgramOptions o;
    std::string prefsPath = storeDefault;
    std::string dataDir;
    auto* prefsOpt = app.add_option("--prefs", prefsPath,
                                    fmt::format("Preference store file (\":memory:\" for none). The prefs commands "
                                                "use {} unless it is given; tour and run start from a fresh "
                                                "in-memory store unless it is given",
                                                storeDefault));
    app.add_option("--data", dataDir,
                   "Data directory (scenes/, templates/, assets.json, tour.txt); default " +
                       (search.found ? search.found->string() : "none found: " + search.lookedIn()));
    std::string seedText = "1";
    app.add_option("--seed", seedText, "Seed of the game's random numbers (0 to 2^64-1)")->capture_default_str();
    std::string textureDir = ".";
    app.add_option("--textures", textureDir, "Directory where `save texture` steps write their PNG files")
        ->capture_default_str();
    app.add_option("--culture", o.culture,
                   "Culture of dates and times, an ICU name such as de_DE (default: the environment's)");
    std::string analyticsFile;
    app.add_option("--analytics", analyticsFile,
                   "Append analytics events to this file, one JSON object a line (default: none)");

    // A number from lo to hi, or a message in the program's own words.
    auto within = [](double lo, double hi) {
        // An empty result accepts the text; any other result is the message that CLI11 throws and
        // badArguments prints.
        return CLI::Validator(
            [lo, hi](std::string& text) -> std::string {
                double v = 0;
                auto [end, bad] = std::from_chars(text.data(), text.data() + text.size(), v);
                // The range test is written as a negation so that "nan", which from_chars reads as
                // a number, is refused: its comparisons are false. "0.5x" is refused because
                // reading stops before the end, and "1.5" fails a range of 0 to 1.
                if (text.empty() || bad != std::errc() || end != text.data() + text.size() || !(v >= lo && v <= hi))
                    return fmt::format("'{}' is not a number from {} to {}", shown(text), lo, hi);
                return {};
            },
            "");
    };
    app.add_option("--ad-fill", o.adFill, "Share of the simulated ad network's loads that fill (0 to 1)")
        ->type_name("RATE")
        ->check(within(0, 1))
        ->capture_default_str();
    app.add_option("--ad-network-errors", o.adNetworkErrors,
                   "Share of the simulated ad network's loads that fail with a network error (0 to 1; 1: offline)")
        ->type_name("RATE")
        ->check(within(0, 1))
        ->capture_default_str();
    app.add_option("--ad-latency", o.adLatency, "Seconds the simulated ad network takes to answer a load")
        ->type_name("SECONDS")
        ->check(within(0, 3600))
        ->capture_default_str();
    app.add_option("--ad-jitter", o.adJitter, "Up to this many seconds more per load, drawn from the seed")
        ->type_name("SECONDS")
        ->check(within(0, 3600))
        ->capture_default_str();
    std::optional<std::string> tourScene;
    auto* tour = app.add_subcommand("tour", "Play the road of a typical run and print its timeline, from a fresh "
                                            "in-memory store unless --prefs is given");
    tour->add_option("--scene", tourScene, "Start the road at this scene");

    std::string script, scriptArg;
    std::optional<std::string> runScene;
    bool trace = false;
    auto* run = app.add_subcommand("run", "Run a scenario script, from a fresh in-memory store unless --prefs is "
                                          "given; exit 1 if an expectation fails");
    // The script can be named in two ways, kept in two variables so that giving both can be told
    // apart and refused after the parse.
    run->add_option("SCRIPT", scriptArg, "Scenario file (- for standard input)");
    run->add_option("--script", script, "Scenario file (- for standard input)");
    run->add_option("--scene", runScene, "Begin in this scene (after the script's `at` marker for it, if any)");
    run->add_flag("--trace", trace, "Print the timeline while running");
    std::vector<std::string> saveTextures;
    // Repeated uses are gathered into one flat list: two of them give PATH, FILE.png, PATH,
    // FILE.png, the pairs runScript expects.
    run->add_option("--save-texture", saveTextures,
                    "After the script passes, write the texture of PATH (an object's renderer, or a texture field) "
                    "as FILE.png in the --textures directory; may be repeated")
        ->type_name("PATH FILE.png")
        ->expected(2)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

    auto* prefs = app.add_subcommand("prefs", "Read or edit the preference store (" + storeDefault + " unless --prefs)");
    // Besides refusing a bare `carsim prefs`, this minimum is what badArguments reads to call a
    // wrong word an unknown command.
    prefs->require_subcommand(1);
    // `key` serves get, set and delete, and `force` serves set and load. Sharing works because
    // just one prefs command can be parsed in a run.
    std::string key, value;
    bool asString = false;
    auto* get = prefs->add_subcommand("get", "Print a stored value");
    get->add_option("KEY", key, "Key")->required();
    auto* set = prefs->add_subcommand("set", "Store a value (an integer unless --string)");
    set->add_option("KEY", key, "Key")->required();
    set->add_option("VALUE", value, "Value")->required();
    set->add_flag("--string", asString, "Store VALUE as text");
    bool force = false;
    set->add_flag("--force", force, "Store KEY even if the game never uses it");
    auto* del = prefs->add_subcommand("delete", "Remove a key");
    del->add_option("KEY", key, "Key")->required();
    auto* dump = prefs->add_subcommand("dump", "Print every key and value, quoted as `prefs load` reads them");
    std::string loadFile;
    auto* load = prefs->add_subcommand("load", "Store every line of a `prefs dump` output");
    load->add_option("FILE", loadFile, "Dump file (- for standard input)")->required();
    load->add_flag("--force", force, "Store keys even if the game never uses them");

    auto* validate = app.add_subcommand("validate", "Check every scene and template file; exit 1 on any error");

    std::string inspectSceneName;
    std::optional<std::string> inspectPath;
    auto* inspect = app.add_subcommand("inspect", "List a scene's objects with their components, fields and "
                                                  "operations, as scene data sets them");
    inspect->add_option("SCENE", inspectSceneName, "Scene name")->required();
    inspect->add_option("PATH", inspectPath, "Only this object and the objects below it");

    // Options whose text needs no further check go straight into `play`. Size, frame count and
    // recording file are held as strings until after the parse; an empty frame count means no
    // limit was asked for.
    PlayOptions play;
    std::string playSize = "1280x720", playFrames;
    std::string playRecord;
    auto* playCmd = app.add_subcommand("play", "Play the game in a window, on the store at its usual place unless "
                                               "--prefs is given");
    playCmd->add_option("--scene", play.scene, "Begin in this scene instead of the splash");
    playCmd->add_option("--size", playSize, "The window's size in pixels, WIDTHxHEIGHT")->capture_default_str();
    playCmd->add_flag("--fullscreen", play.fullScreen, "Full screen at the display's own size (F5 toggles)");
    playCmd->add_option("--record", playRecord, "Write the session as a scenario that `carsim run` replays");
    playCmd->add_option("--script", play.script,
                        "Play a scenario through the window: its keys, pointer, touches and presses as the "
                        "player's input");
    playCmd->add_option("--frames", playFrames, "Quit after this many frames");
    playCmd->add_flag("--frame-times", play.frameTimes, "Print the frame-time percentiles at the end");

    ShotOptions shot;
    std::string shotSize = "1280x720", shotFrames = "60", shotOut;
    auto* shotCmd = app.add_subcommand("shot", "Draw one frame of the game without a display and write it as a PNG "
                                               "file, from a fresh in-memory store unless --prefs is given");
    shotCmd->add_option("--scene", shot.scene, "Begin in this scene (after the script's `at` marker for it, if any)");
    shotCmd->add_option("--script", shot.script, "Play this scenario first, then draw the frame it ends on");
    shotCmd->add_option("--out", shotOut, "The PNG file to write")->required();
    shotCmd->add_option("--size", shotSize, "The picture's size in pixels, WIDTHxHEIGHT")->capture_default_str();
    shotCmd->add_option("--frames", shotFrames, "Without a script: frames to run in the scene first")
        ->capture_default_str();
    shotCmd->add_flag("--map", shot.map, "The map view (the world from above) instead of the camera's");

    std::vector<std::string> helpTopic;
    auto* help = app.add_subcommand("help", "Print the help of the program or of a command");
    help->add_option("COMMAND", helpTopic, "A command, e.g. run or prefs set");

    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
        // Requests for help and the version arrive as exceptions derived from ParseError, so their
        // handlers come before the general one. Behind it, `--help` would end as bad arguments
        // with exit code 2.
        app.parse(reversed);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        err << "carsim: " << badArguments(app, e) << "\n";
        err << "carsim: see 'carsim help' for the commands and their options\n";
        return 2;
    }

    auto finish = [&](int code) {
        // A full disk or a closed pipe behind standard output is a failure too.
        out.flush();
        // The flush comes first because a failed write of buffered text may show only then. A
        // command that succeeded now returns 3, while one that returned 1 or 2 keeps its code,
        // since that says more.
        if (!out) {
            err << "carsim: the output could not be written\n";
            return code == 0 ? 3 : code;
        }
        return code;
    };

    // Answered before the seed and the data directory are looked at, so help works where no data
    // can be found.
    if (help->parsed()) {
        const CLI::App* topic = &app;
        std::string prefix = "carsim";
        // Each word goes one level down: `help prefs set` moves from the program to prefs to set,
        // while the prefix grows to "carsim prefs set". An unknown word is answered with the
        // commands of the level reached so far.
        for (const auto& word : helpTopic) {
            const CLI::App* sub = nullptr;
            for (const CLI::App* s : topic->get_subcommands(std::function<bool(const CLI::App*)>{}))
                if (s->get_name() == word && s != help) sub = s;
            if (!sub) {
                err << "carsim: unknown command '" << shown(word) << "' (commands: " << commandNames(*topic) << ")\n";
                return 2;
            }
            prefix += " " + word;
            topic = sub;
        }
        out << helpOf(*topic, prefix);
        return finish(0);
    }

    // Read here rather than by CLI11, which lets "-1" and out-of-range numbers through.
    auto [end, bad] = std::from_chars(seedText.data(), seedText.data() + seedText.size(), o.seed);
    if (seedText.empty() || bad != std::errc() || end != seedText.data() + seedText.size()) {
        err << "carsim: --seed: '" << shown(seedText) << "' is not a whole number from 0 to 18446744073709551615\n";
        return 2;
    }
    std::error_code dirCheck;
    // The error_code overload does not throw, and a path that does not exist counts as no
    // directory, so a new file name passes.
    if (!analyticsFile.empty() && std::filesystem::is_directory(analyticsFile, dirCheck)) {
        err << "carsim: --analytics: " << shown(analyticsFile) << " is a directory, not a file\n";
        return 2;
    }
    o.analyticsFile = analyticsFile;
    o.prefsPath = prefsPath;
    // Counts uses of the option instead of comparing paths: naming the default path explicitly
    // still counts as given, which matters to tour and run.
    o.prefsGiven = prefsOpt->count() > 0;
    o.textureDir = textureDir.empty() ? std::filesystem::path(".") : std::filesystem::path(textureDir);
    if (prefs->parsed()) {
        // Only set and load read the data (for the game's keys), and they say
        // so when it cannot be read; the other prefs commands need none.
        if (!dataDir.empty()) o.dataDir = dataDir;
        else if (search.found) o.dataDir = *search.found;
    } else {
        std::error_code ec;
        // A directory named with --data is final: if it does not exist the program stops, without
        // falling back to the one the search found.
        if (!dataDir.empty()) {
            o.dataDir = dataDir;
            if (!std::filesystem::is_directory(o.dataDir, ec)) {
                err << "carsim: no data directory at " << shown(dataDir) << " (--data)\n";
                return 2;
            }
        } else if (search.found) {
            o.dataDir = *search.found;
        } else {
            err << "carsim: no data directory found; looked in " << search.lookedIn()
                << "; name one with --data DIR\n";
            return 2;
        }
    }

    if (run->parsed()) {
        // After this check and the next, exactly one of the two strings is non-empty, which the
        // choice in the runScript call relies on.
        if (!script.empty() && !scriptArg.empty()) {
            err << "carsim: run takes one script: " << shown(scriptArg) << " or --script " << shown(script) << "\n";
            return 2;
        }
        if (script.empty() && scriptArg.empty()) {
            err << "carsim: run needs a script: carsim run FILE (- for standard input)\n";
            return 2;
        }
        if (saveTextures.size() % 2 != 0) {
            err << "carsim: --save-texture takes a PATH and a FILE.png\n";
            return 2;
        }
    }

    if (playCmd->parsed() || shotCmd->parsed()) {
        const bool isPlay = playCmd->parsed();
        // The references pick the options of the chosen command, so parseSize writes its result
        // straight into them.
        int& w = isPlay ? play.width : shot.width;
        int& h = isPlay ? play.height : shot.height;
        if (!parseSize(isPlay ? playSize : shotSize, w, h)) {
            err << "carsim: --size: '" << shown(isPlay ? playSize : shotSize)
                << "' is not WIDTHxHEIGHT in pixels (1 to 16384 each), e.g. 1560x720\n";
            return 2;
        }
        const std::string& frames = isPlay ? playFrames : shotFrames;
        uint64_t n = 0;
        // An empty text leaves the option as it was: no limit for play, the 60 frames of
        // ShotOptions for shot.
        if (!frames.empty()) {
            auto [fend, fbad] = std::from_chars(frames.data(), frames.data() + frames.size(), n);
            if (fbad != std::errc() || fend != frames.data() + frames.size()) {
                err << "carsim: --frames: '" << shown(frames) << "' is not a whole number of frames\n";
                return 2;
            }
            if (isPlay) play.frames = n;
            else shot.frames = n;
        }
        if (isPlay && !playRecord.empty()) play.record = playRecord;
        shot.out = shotOut;
        return finish(isPlay ? runPlay(o, play, out, err) : runShot(o, shot, out, err));
    }
    // One command was parsed, so the order of these tests does not matter. The prefs commands are
    // tested by their own pointers, not through `prefs`.
    if (tour->parsed()) return finish(runTour(o, tourScene, out, err));
    if (run->parsed())
        return finish(runScript(o, script.empty() ? scriptArg : script, runScene, trace, saveTextures, in, out, err));
    if (get->parsed()) return finish(prefsGet(o, key, out, err));
    if (set->parsed()) return finish(prefsSet(o, key, value, asString, force, out, err));
    if (del->parsed()) return finish(prefsDelete(o, key, out, err));
    if (dump->parsed()) return finish(prefsDump(o, out, err));
    if (load->parsed()) return finish(prefsLoad(o, loadFile, force, in, out, err));
    if (validate->parsed()) return finish(validateData(o, out, err));
    if (inspect->parsed()) return finish(inspectScene(o, inspectSceneName, inspectPath, out, err));
    // Reached only by a command that was declared above but has no line here to run it.
    err << helpOf(app, "carsim");
    return 2;
}

}  // namespace carsim::app
