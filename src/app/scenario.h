// The scenario language: line-based scripts that drive a headless run and check it.
//
//   # comment; blank lines are ignored
//   start MainMenu                        begin in this scene instead of launch (first step only);
//                                         `start Splash with TotalCash 500` stores values first
//   at Gameplay_City with EnableParking 1 the road reaches this scene here (checked like expect
//                                         scene, and the stored values too); `--scene` starts here,
//                                         with those values stored before the scene loads
//   mark                                  later event checks look only at what happens after this
//   wait 5.5                              run frames for that many seconds of clock time
//                                         (the clock runs on while the game is paused)
//   frames 3                              run that many frames
//   press Canvas/Menu/PlayButton          tap a button: its bound operations run
//   call LoadingManager.LoadScene Garage  run a declared operation on the live component of that class
//   key F5 down | key F5 up               queue key input (takes effect in the next frame)
//   touch 100 200                         queue a tap at screen position
//   axis Horizontal -1                    queue an axis value
//   screen 1560 720                       the screen's size from now on, as a window resized to it
//   pointer down|move|up X Y              queue the primary pointer (a finger)
//   drag 100 300 400 300 0.5              the pointer down, moved over 0.5 s, up (frames run)
//   hold Canvas/Gas 2                     the pointer held on a control for 2 s (frames run)
//   slide Canvas/Volume 0.25              move a slider to a value, as the player's drag does
//   pref set TotalCash 500                store an integer; pref set Name "text" stores a string
//   pref delete TotalCash                 remove a key
//   clock set 2025-03-11T09:00:00         the wall clock (the daily reward's dates) reads this local time
//   clock advance 23h                     moves it on (s, m, h or d; negative moves it back)
//   expect scene MainMenu                 and active, text, field, pref, timescale, quality,
//                                         audiopause, position, rotation, scale, velocity,
//                                         playing, animator: see README.md
//   expect log "Pro :0"                   searched forward from the previous matched log line
//   expect ad _ShowCustomBanner           searched forward; `ignored` for a request the ads manager ignored
//   expect toast "Not Enough Cash"        and `expect link URL`, searched forward the same way
//   expect no ad _ShowInterstitialAd      nothing of the kind since the last `mark`
//   expect note "interstitial x shown"    a note (decals, what the ad SDK put on screen), searched forward
//   ads fill 0.5                          the simulated ad network: fill rate, network-errors RATE,
//                                         latency SECONDS, jitter SECONDS; ads unit ID no-fill|
//                                         network-error|fill|random pins one unit; ads close: the
//                                         player leaves the full-screen ad
//   print Gameplay_Handler.CurrentVehicle print an object, or any value `expect` reads
//   save texture PlayerVehicle_Settings.Body body.png
//                                         write the texture an object's renderer shows (or a
//                                         texture field, BrushPaint.texture) as a PNG file in
//                                         the run's texture directory
//
// A PATH is either an object path in the active scene ("Canvas/LoadingPanel")
// or Class.field, optionally followed by [index], [active] (the first element
// whose object is active) and .member steps, naming the object that a field of
// the live component of that class refers to ("LoadingManager.LoadingPanel",
// "LoadingImage.Dots[0]"), optionally followed by /child/path below it. A
// quoted PATH is always an object path. Tokens are separated by blanks; "..."
// quotes a token (\" \\ \n \t inside).
//
// The whole file is parsed before anything runs, and every name that can be
// checked without a running scene (classes, fields, operations and their
// argument kinds, keys, scenes, ad requests) is checked here.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/culture/culture.h"
#include "platform/engine/input.h"
#include "platform/engine/math.h"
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
    // [active]: the first element of an array of references whose object is active.
    struct ActiveElement {};
    using Step = std::variant<size_t, std::string, Through, ActiveElement>;  // index, member, referenced field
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
    std::string below;                // Class.field form: a path below the object it names, or empty
};

// What a step expects a value to be, as written: a number, a bool, null, a
// word or a quoted string.
struct ValueText {
    std::string text;
    bool quoted = false;
};

// A stored value named by a step: an integer or a string.
struct PrefValue {
    std::string key;
    std::optional<int32_t> intValue;  // else stringValue
    std::string stringValue;
};

// Something of the running game a scenario reads: what `expect` compares and
// `print` shows.
struct Query {
    enum class What {
        Scene, Active, Text, Field, Pref, Timescale, Quality, AudioPause,
        Position, Rotation, Scale, Velocity, Playing, Animator,
        Object,  // print only: an object with its components and fields
    };
    What what = What::Scene;
    std::optional<ObjectTarget> object;  // every kind that reads an object
    std::optional<FieldPath> field;      // Field
    std::string name;                    // Pref: the key; Animator: the parameter
    std::string text;                    // as written, without `expect`/`print` and the value
};

// The value an expectation wants, checked against its query's kind when parsed.
struct Expected {
    ValueText value;                 // every kind but the vectors and an absent pref
    engine::Vec3 vector;             // Position, Rotation (Euler degrees), Scale, Velocity
    float within = 0;                // vectors: the distance allowed (degrees for rotations)
    bool absent = false;             // expect pref KEY absent
};

// How a step takes part in a run. Every step type states its role, so a new
// type that forgets one does not compile.
enum class Role {
    Control,      // start, at, mark: where the run is
    Time,         // wait, frames: frames run
    Action,       // acts on the game (reported before it runs: the tour prints them)
    Expectation,  // checks the game (reported when it holds: the tour's checks)
    Report,       // print
};

namespace step {
struct Start {
    static constexpr Role kRole = Role::Control;
    std::string scene;
    std::vector<PrefValue> with;  // stored before the scene loads (a recorded session's store)
};
struct At {
    static constexpr Role kRole = Role::Control;
    std::string scene;
    std::vector<PrefValue> with;  // stored values the road has here
};
struct Mark { static constexpr Role kRole = Role::Control; };
struct Wait { static constexpr Role kRole = Role::Time; double seconds; };
struct Frames { static constexpr Role kRole = Role::Time; uint64_t count; };
struct Press {
    static constexpr Role kRole = Role::Action;
    ObjectTarget button;
    bool ifShown = false;  // `press PATH if shown`: a button not on screen is passed over
};
struct CallArg {
    engine::Json value;                   // for every kind but objects
    std::optional<ObjectTarget> object;   // object argument, resolved when the step runs
    bool nullObject = false;              // object argument written as null
};
struct Call {
    static constexpr Role kRole = Role::Action;
    const engine::ClassInfo* cls;
    const engine::OpInfo* op;
    std::vector<CallArg> args;  // one per parameter
};
struct Key { static constexpr Role kRole = Role::Action; engine::KeyCode key; bool down; };
struct Touch { static constexpr Role kRole = Role::Action; float x, y; };
struct Axis { static constexpr Role kRole = Role::Action; std::string name; float value; };
struct Screen { static constexpr Role kRole = Role::Action; int width, height; };
struct Pointer {
    static constexpr Role kRole = Role::Action;
    enum class Phase { Down, Move, Up } phase;
    float x, y;
};
struct Drag { static constexpr Role kRole = Role::Action; float x1, y1, x2, y2; double seconds; };
struct Hold { static constexpr Role kRole = Role::Action; ObjectTarget control; double seconds; };
struct Slide { static constexpr Role kRole = Role::Action; ObjectTarget slider; float value; };
struct PrefSet { static constexpr Role kRole = Role::Action; PrefValue value; };
struct PrefDelete { static constexpr Role kRole = Role::Action; std::string key; };
struct Clock {
    static constexpr Role kRole = Role::Action;
    std::optional<culture::LocalTime> set;  // `clock set`; otherwise `clock advance`
    std::chrono::milliseconds advance{0};
};
struct Expect { static constexpr Role kRole = Role::Expectation; Query query; Expected want; };
// Events searched on the timeline: forward from the previous match, or
// (`expect no ...`) anywhere since the last mark.
struct ExpectEvent {
    static constexpr Role kRole = Role::Expectation;
    enum class Kind { Log, Ad, Toast, Link, Note } kind;
    std::optional<std::string> text;  // absent: any event of the kind (only with `no`)
    bool ignored = false;             // ad: a request the ads manager ignored
    bool none = false;                // `expect no ...`
};
struct Print { static constexpr Role kRole = Role::Report; Query query; };
// The simulated advertising SDK's network, as a test sets it, or the player
// leaving the full-screen ad (Close).
struct Ads {
    static constexpr Role kRole = Role::Action;
    enum class What { Fill, NetworkErrors, Latency, Jitter, Unit, Close } what;
    double value = 0;                                           // the rate or the seconds
    std::string unit;                                           // Unit
    enum class Outcome { Random, Fill, NoFill, NetworkError } outcome = Outcome::Random;  // Unit
};
// The texture of `target`: the main texture its object's renderer shows, or,
// when `target.field` is a texture field, that texture. `file` is a relative
// path with no "..", so a script writes only inside the texture directory.
struct SaveTexture { static constexpr Role kRole = Role::Action; ObjectTarget target; std::string file; };
}  // namespace step

using Action = std::variant<step::Start, step::At, step::Mark, step::Wait, step::Frames, step::Press, step::Call,
                            step::Key, step::Touch, step::Axis, step::Screen, step::Pointer, step::Drag, step::Hold,
                            step::Slide, step::PrefSet, step::PrefDelete, step::Clock, step::Expect, step::ExpectEvent,
                            step::Print, step::SaveTexture, step::Ads>;

inline Role roleOf(const Action& a) {
    return std::visit([](const auto& s) { return std::decay_t<decltype(s)>::kRole; }, a);
}

struct Step {
    int line = 0;
    std::string text;  // the line as written, comment and outer blanks removed
    Action action;
};

struct Script {
    std::string file;  // for messages: "tests/scenarios/splash.txt"
    std::vector<Step> steps;
    std::optional<std::string> startScene;  // from a `start` step
    std::vector<PrefValue> startWith;        // its stored values

    // Index of the first `at scene` step, or nullopt.
    std::optional<size_t> marker(std::string_view scene) const;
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
// script is usable only when `errors` stays empty. A UTF-8 byte-order mark
// at the start is skipped.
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

// Outside text (a token, a path, a value) as a message may show it: control
// characters escaped, and at most about 200 characters of it.
std::string shown(std::string_view text);
// A whole message made one line: control characters escaped.
std::string oneLine(std::string_view text);

}  // namespace carsim::app
