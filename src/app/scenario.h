// The scenario language: line-based scripts that drive a headless run and check it.
//
//   # comment; blank lines are ignored
//   start MainMenu                        begin in this scene instead of launch (first step only)
//   at MainMenu                           the road reaches this scene here (checked like expect scene)
//   wait 5.5                              run frames for that many seconds of clock time
//                                         (the clock runs on while the game is paused)
//   frames 3                              run that many frames
//   press Canvas/Menu/PlayButton          tap a button: its bound operations run
//   call LoadingManager.LoadScene Garage  run a declared operation on the live component of that class
//   key F5 down | key F5 up               queue key input (takes effect in the next frame)
//   touch 100 200                         queue a tap at screen position
//   axis Horizontal -1                    queue an axis value
//   pref set TotalCash 500                store an integer; pref set Name "text" stores a string
//   pref delete TotalCash                 remove a key
//   clock set 2025-03-11T09:00:00         the wall clock (the daily reward's dates) reads this local time
//   clock advance 23h                     moves it on (s, m, h or d; negative moves it back)
//   expect scene MainMenu
//   expect active Canvas/LoadingPanel true
//   expect text Splash.LoadingText "<size=14>100%</size>"
//   expect field LoadingManager.SceneName Garage
//   expect pref TotalCash 500
//   expect timescale 1
//   expect log "Pro :0"                   searched forward from the previous matched log line
//   expect ad _ShowCustomBanner           searched forward from the previous matched ad request
//
// A PATH is either an object path in the active scene ("Canvas/LoadingPanel")
// or Class.field, optionally followed by [index] and .member steps, naming the
// object that a field of the live component of that class refers to
// ("LoadingManager.LoadingPanel", "LoadingImage.Dots[0]").
// A quoted PATH is always an object path. Tokens are separated by blanks;
// "..." quotes a token (\" \\ \n \t inside).
//
// The whole file is parsed before anything runs, and every name that can be
// checked without a running scene (classes, fields, operations and their
// argument kinds, keys, scenes, ad requests) is checked here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/culture/culture.h"
#include "platform/engine/input.h"
#include "platform/engine/reflection.h"

namespace carsim::app {

// A field of a component class, optionally followed by array indices,
// struct members and fields of referenced components:
// LoadingImage.Dots[2], Garage_Manager.Panels[0].Root, List.missions[1].button.interactable.
struct FieldPath {
    // A declared field of the component a reference points at.
    struct Through {
        const engine::ClassInfo* cls;
        const engine::FieldInfo* field;
    };
    using Step = std::variant<size_t, std::string, Through>;  // array index, struct member or referenced field
    const engine::ClassInfo* cls = nullptr;
    const engine::FieldInfo* field = nullptr;
    std::vector<Step> steps;
    const engine::FieldType* type = nullptr;  // of the value the path ends at
    std::string text;                         // as written
};

// Where a scenario points at a scene object.
struct ObjectTarget {
    std::string text;                 // as written, for messages
    std::optional<FieldPath> field;   // Class.field form; otherwise `text` is an object path
};

// What a step expects a value to be, as written: a number, a bool, null, a
// word or a quoted string.
struct ValueText {
    std::string text;
    bool quoted = false;
};

namespace step {
struct Start { std::string scene; };
struct At { std::string scene; };
struct Wait { double seconds; };
struct Frames { uint64_t count; };
struct Press {
    ObjectTarget button;
    bool ifShown = false;  // `press PATH if shown`: a button not on screen is passed over
};
struct Call {
    const engine::ClassInfo* cls;
    const engine::OpInfo* op;
    engine::Json arg;                     // for every kind but objects
    std::optional<ObjectTarget> object;   // object argument, resolved when the step runs
    bool nullObject = false;              // object argument written as null
};
struct Key { engine::KeyCode key; bool down; };
struct Touch { float x, y; };
struct Axis { std::string name; float value; };
struct PrefSet { std::string key; std::optional<int32_t> intValue; std::string stringValue; };
struct PrefDelete { std::string key; };
struct Clock {
    std::optional<culture::LocalTime> set;  // `clock set`; otherwise `clock advance`
    std::chrono::milliseconds advance{0};
};
struct ExpectScene { std::string scene; };
struct ExpectActive { ObjectTarget object; bool active; };
struct ExpectText { ObjectTarget object; std::string text; };
struct ExpectField { FieldPath field; ValueText value; };
struct ExpectPref { std::string key; std::optional<int32_t> intValue; std::string stringValue; };
struct ExpectTimescale { float value; };
struct ExpectLog { std::string line; };
struct ExpectAd { std::string request; };
}  // namespace step

using Action = std::variant<step::Start, step::At, step::Wait, step::Frames, step::Press, step::Call, step::Key,
                            step::Touch, step::Axis, step::PrefSet, step::PrefDelete, step::Clock, step::ExpectScene,
                            step::ExpectActive, step::ExpectText, step::ExpectField, step::ExpectPref,
                            step::ExpectTimescale, step::ExpectLog, step::ExpectAd>;

struct Step {
    int line = 0;
    std::string text;  // the line as written, comment and outer blanks removed
    Action action;
};

struct Script {
    std::string file;  // for messages: "tests/scenarios/splash.txt"
    std::vector<Step> steps;
    std::optional<std::string> startScene;  // from a `start` step

    // Index of the step after the first `at scene`, or nullopt.
    std::optional<size_t> afterMarker(std::string_view scene) const;
    // Scenes named by `at` steps, in order.
    std::vector<std::string> markers() const;
};

struct ParseError {
    int line = 0;
    std::string message;  // without the file:line prefix
};

// Upper bounds that keep a script from running for ever.
inline constexpr double kMaxWaitSeconds = 3600.0;
inline constexpr uint64_t kMaxFrames = 216000;  // an hour at 60 frames per second
inline constexpr double kMaxClockMoveDays = 3660;  // ten years

// Parses a whole script. Every line with a problem yields one error; the
// script is usable only when `errors` stays empty.
Script parseScenario(std::string_view text, std::string file, std::vector<ParseError>& errors);

// "file:line: message".
std::string formatError(const std::string& file, const ParseError& e);

// Splits one line into tokens; false with a reason for an unterminated quote
// or a quote glued to other text. Comments are removed.
struct Token {
    std::string text;
    bool quoted = false;
};
bool tokenize(std::string_view line, std::vector<Token>& out, std::string& why);

// Writes a token back so that tokenize reads it again ("a b" → "\"a b\"").
std::string quoteIfNeeded(std::string_view text);
std::string quote(std::string_view text);  // always quoted

}  // namespace carsim::app
