#include "app/cli.h"

#include <charconv>
#include <ostream>

#include <CLI/CLI.hpp>

#include "app/commands.h"
#include "app/paths.h"
#include "platform/engine/prefs.h"

namespace carsim::app {

int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return runCli(args, out, err);
}

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app{"carsim: the game logic of an open-world car game on a small headless engine"};
    app.name("carsim");
    app.require_subcommand(1);
    app.fallthrough();  // global options may follow the command too; subcommands inherit this

    ProgramOptions o;
    std::string prefsPath = engine::PrefStore::defaultPath();
    std::string dataDir;
    auto* prefsOpt = app.add_option("--prefs", prefsPath, "Preference store file (\":memory:\" for none)")
                         ->capture_default_str();
    app.add_option("--data", dataDir, "Data directory (scenes/, templates/, assets.json, tour.txt)");
    std::string seedText = "1";
    app.add_option("--seed", seedText, "Seed of the game's random numbers (0 to 2^64-1)")->capture_default_str();
    app.add_option("--culture", o.culture, "Culture of dates and times, an ICU name such as de_DE (default: the environment's)");
    std::string analyticsFile;
    app.add_option("--analytics", analyticsFile, "Append analytics events to this file, one JSON object a line (default: none)");

    std::optional<std::string> tourScene;
    auto* tour = app.add_subcommand("tour", "Play the road of a typical run and print its timeline");
    tour->add_option("--scene", tourScene, "Start the road at this scene");

    std::string script;
    std::optional<std::string> runScene;
    bool trace = false;
    auto* run = app.add_subcommand("run", "Run a scenario script; exit 1 if an expectation fails");
    run->add_option("--script", script, "Scenario file")->required();
    run->add_option("--scene", runScene, "Begin in this scene (after the script's `at` marker for it, if any)");
    run->add_flag("--trace", trace, "Print the timeline while running");

    auto* prefs = app.add_subcommand("prefs", "Read or edit the preference store");
    prefs->require_subcommand(1);
    std::string key, value;
    bool asString = false;
    auto* get = prefs->add_subcommand("get", "Print a stored value");
    get->add_option("KEY", key, "Key")->required();
    auto* set = prefs->add_subcommand("set", "Store a value (an integer unless --string)");
    set->add_option("KEY", key, "Key")->required();
    set->add_option("VALUE", value, "Value")->required();
    set->add_flag("--string", asString, "Store VALUE as text");
    auto* del = prefs->add_subcommand("delete", "Remove a key");
    del->add_option("KEY", key, "Key")->required();
    auto* dump = prefs->add_subcommand("dump", "Print every key and value");

    auto* validate = app.add_subcommand("validate", "Check every scene and template file; exit 1 on any error");

    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
        app.parse(reversed);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        app.exit(e, out, err);
        return 2;
    }

    // Read here rather than by CLI11, which lets "-1" and out-of-range numbers through.
    auto [end, bad] = std::from_chars(seedText.data(), seedText.data() + seedText.size(), o.seed);
    if (seedText.empty() || bad != std::errc() || end != seedText.data() + seedText.size()) {
        err << "--seed: '" << seedText << "' is not a whole number from 0 to 18446744073709551615\n";
        err << "Run with --help for more information.\n";
        return 2;
    }
    std::error_code dirCheck;
    if (!analyticsFile.empty() && std::filesystem::is_directory(analyticsFile, dirCheck)) {
        err << "--analytics: " << analyticsFile << " is a directory, not a file\n";
        err << "Run with --help for more information.\n";
        return 2;
    }
    o.analyticsFile = analyticsFile;
    o.prefsPath = prefsPath;
    o.prefsGiven = prefsOpt->count() > 0;
    o.dataDir = dataDir.empty() ? defaultDataDir() : std::filesystem::path(dataDir);
    std::error_code ec;
    if (!std::filesystem::is_directory(o.dataDir, ec) && !prefs->parsed()) {
        err << "carsim: no data directory at " << o.dataDir.string() << "\n";
        return 2;
    }

    if (tour->parsed()) return runTour(o, tourScene, out, err);
    if (run->parsed()) return runScript(o, script, runScene, trace, out, err);
    if (get->parsed()) return prefsGet(o, key, out, err);
    if (set->parsed()) return prefsSet(o, key, value, asString, out, err);
    if (del->parsed()) return prefsDelete(o, key, out, err);
    if (dump->parsed()) return prefsDump(o, out, err);
    if (validate->parsed()) return validateData(o, out, err);
    err << app.help();
    return 2;
}

}  // namespace carsim::app
