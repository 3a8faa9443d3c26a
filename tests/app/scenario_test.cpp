/*
 * Checks the scenario parser on scripts held in strings: which lines it refuses and with what
 * message, what steps a good script turns into, and how tokens and messages are quoted.
 * parseScenario takes the text, a file name for messages and an error list, and it both returns a
 * Script and fills the list, so a test looks at one or the other. One helper reduces a script to
 * its first error, another insists on an empty list and hands back the Script. Steps are read with
 * std::get on the action variant, which throws for a step of another kind and so fails the test.
 */
#include "app/scenario.h"

#include <gtest/gtest.h>

#include "app/probe.h"

namespace carsim::app {
namespace {

std::string firstError(const std::string& text, int* line = nullptr) {
    std::vector<ParseError> errors;
    parseScenario(text, "s.txt", errors);
    if (errors.empty()) return "";
    if (line) *line = errors.front().line;
    return errors.front().message;
}

// A script that must parse without errors.
Script parsed(const std::string& text) {
    std::vector<ParseError> errors;
    Script s = parseScenario(text, "s.txt", errors);
    // The streamed operands are evaluated when the expectation fails, and at that point the list
    // has a front element; calling front() on an empty vector would be undefined. EXPECT is used
    // because ASSERT returns without a value and does not compile in a function that returns a
    // Script.
    EXPECT_TRUE(errors.empty()) << errors.front().line << ": " << errors.front().message;
    return s;
}

// Both pointers refer to string literals in the table below, so rows can be copied without owning
// anything. The message is looked up as a substring, which lets a row give just the telling words
// and leave out the rest.
struct BadLine {
    const char* line;
    const char* message;  // expected part of the message
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadLine. With it a failing case is named by its script line instead of a dump of the struct's
// bytes.
void PrintTo(const BadLine& c, std::ostream* os) { *os << c.line; }

class MalformedLine : public testing::TestWithParam<BadLine> {};

// Each bad line sits on line 3, after a comment and a good step, so the
// reported line number is checked too.
TEST_P(MalformedLine, IsReportedWithItsLine) {
    const BadLine& c = GetParam();
    int line = 0;
    std::string msg = firstError(std::string("# setup\nwait 1\n") + c.line + "\nframes 2\n", &line);
    // If the bad line were accepted, line would still be 0 and msg empty, so both checks fail.
    // They are EXPECTs so that a wrong line number does not hide a wrong message.
    EXPECT_EQ(line, 3) << c.line;
    EXPECT_NE(msg.find(c.message), std::string::npos) << "line: " << c.line << "\nmessage: " << msg;
}

// Names and types are settled while parsing, with no engine running: unknown scenes, components,
// fields and operations are refused here, and so are values of the wrong type. Some rows pin which
// check answers first: "wait nan" is no number, while "wait 1e9" is a number out of range, and
// "frames 99999999999" gets the range message although it does not fit 32 bits. The last row is
// wrong just for its place, since "wait 1" stands before it; the same command opens the
// well-formed script further down.
INSTANTIATE_TEST_SUITE_P(
    Parser, MalformedLine,
    testing::Values(
        BadLine{"wiat 5", "unknown command 'wiat'"},
        BadLine{"wait", "expected: wait SECONDS"},
        BadLine{"wait 1 2", "expected: wait SECONDS"},
        BadLine{"wait soon", "'soon' is not a number of seconds"},
        BadLine{"wait nan", "'nan' is not a number of seconds"},
        BadLine{"wait -1", "wait takes 0 to 3600 seconds"},
        BadLine{"wait 1e9", "wait takes 0 to 3600 seconds"},
        BadLine{"frames 1.5", "'1.5' is not a number of frames"},
        BadLine{"frames 99999999999", "frames takes 0 to 216000"},
        BadLine{"press", "expected: press PATH [if shown]"},
        BadLine{"press A if", "expected: press PATH [if shown]"},
        BadLine{"press A when shown", "expected: press PATH [if shown]"},
        BadLine{"press Nope.Field", "unknown component 'Nope'"},
        BadLine{"press ScenarioProbe.nope", "unknown field 'nope' of ScenarioProbe"},
        BadLine{"press ScenarioProbe.count", "ScenarioProbe.count is of type int, not a reference to an object"},
        BadLine{"press ScenarioProbe.items.x", "has no members"},
        BadLine{"press ScenarioProbe.target[0]", "indexes a GameObject, not an array"},
        BadLine{"press ScenarioProbe.items[x]", "'x' is not an array index"},
        BadLine{"press Button.onClick[0].nope", "unknown member 'nope' of ButtonBinding"},
        BadLine{"expect field ScenarioProbe.label.nope 1", "unknown field 'nope' of Text"},
        BadLine{"expect field ScenarioProbe.label.text.x 1", "has no members"},
        BadLine{"call Nope.Bump", "unknown component 'Nope'"},
        BadLine{"call ScenarioProbe", "'ScenarioProbe' is not Component.Operation"},
        BadLine{"call ScenarioProbe.Jump", "unknown operation 'Jump' of ScenarioProbe"},
        BadLine{"call ScenarioProbe.Bump 3", "ScenarioProbe.Bump takes no argument"},
        BadLine{"call ScenarioProbe.SetCount", "ScenarioProbe.SetCount takes an argument (int)"},
        BadLine{"call ScenarioProbe.SetCount many", "takes an int; 'many' is not one"},
        BadLine{"call ScenarioProbe.SetCount 1 2", "takes one argument (int); quote an argument with blanks"},
        BadLine{"call ScenarioProbe.SetOn yes", "must be true or false"},
        BadLine{"call ScenarioProbe.SetSpeed quick", "takes a float; 'quick' is not a number"},
        BadLine{"call ScenarioProbe.SetMode Asleep", "SetMode takes enum: expected a value of"},
        BadLine{"call ScenarioProbe.Show Nope.field", "unknown component 'Nope'"},
        BadLine{"key F13 down", "unknown key 'F13'"},
        BadLine{"key F5 sideways", "key state must be down or up"},
        BadLine{"touch 1", "expected: touch X Y"},
        BadLine{"touch a b", "touch needs two numbers"},
        BadLine{"axis Horizontal fast", "'fast' is not a number"},
        BadLine{"pref set TotalCash \"lots\"", "TotalCash holds an integer"},
        BadLine{"pref set Reward_Claim_Datetime 5", "Reward_Claim_Datetime holds a string"},
        BadLine{"pref set Anything 99999999999", "neither a 32-bit integer nor a quoted string"},
        BadLine{"pref set Anything word", "neither a 32-bit integer nor a quoted string"},
        BadLine{"pref frob Anything", "expected: pref set KEY VALUE, or pref delete KEY"},
        BadLine{"expect", "expect needs what to check"},
        BadLine{"expect weather sunny", "unknown expectation 'weather'"},
        BadLine{"expect scene Nowhere", "unknown scene 'Nowhere'"},
        BadLine{"expect active Canvas/Panel maybe", "the state must be true or false"},
        BadLine{"expect text Canvas/Label", "expected: expect text PATH \"TEXT\""},
        BadLine{"expect field ScenarioProbe.speed high", "ScenarioProbe.speed is of type float; 'high' is not a number"},
        BadLine{"expect field ScenarioProbe.count 1.5", "ScenarioProbe.count is of type int; '1.5' is not an integer"},
        BadLine{"expect field ScenarioProbe.on 1", "ScenarioProbe.on must be true or false"},
        BadLine{"expect field ScenarioProbe.mode Asleep", "'Asleep' is not one of Idle, Busy"},
        BadLine{"expect field \"ScenarioProbe.count\" 1", "expect field needs Component.field"},
        BadLine{"expect pref TotalCash \"5\"", "TotalCash holds an integer"},
        BadLine{"expect timescale fast", "'fast' is not a number"},
        BadLine{"expect log", "expected: expect log \"LINE\""},
        BadLine{"expect ad", "expected: expect ad REQUEST"},
        BadLine{"expect text Canvas/Label \"unterminated", "unterminated quoted string"},
        BadLine{"expect text Canvas/Label \"a\"b", "a quoted string must be followed by a blank"},
        BadLine{"wait 5\"x\"", "a quote inside a word"},
        BadLine{"expect log \"bad \\q escape\"", "unknown escape"},
        BadLine{"\"wait\" 1", "a line starts with a command"},
        BadLine{"at Nowhere", "unknown scene 'Nowhere'"},
        BadLine{"at MainMenu with", "expected: at SCENE [with KEY VALUE ...]"},
        BadLine{"at MainMenu with TotalCash", "expected: at SCENE [with KEY VALUE ...]"},
        BadLine{"at MainMenu with TotalCash \"x\"", "TotalCash holds an integer"},
        BadLine{"mark now", "expected: mark"},
        BadLine{"call ScenarioProbe.Place Canvas/Panel", "ScenarioProbe.Place takes 2 arguments (object, int), not 1"},
        BadLine{"call ScenarioProbe.Place Canvas/Panel x", "takes an int as argument 2; 'x' is not one"},
        BadLine{"call ScenarioProbe.Place Canvas/Panel 1 2", "takes 2 arguments (object, int); quote an argument"},
        BadLine{"pointer down 1", "expected: pointer down|move|up X Y"},
        BadLine{"pointer sideways 1 2", "the pointer goes down, move or up, not 'sideways'"},
        BadLine{"drag 1 2 3 4", "expected: drag X1 Y1 X2 Y2 SECONDS"},
        BadLine{"drag 1 2 3 4 -1", "a step takes 0 to 3600 seconds"},
        BadLine{"hold Canvas/Gas", "expected: hold PATH SECONDS"},
        BadLine{"slide Canvas/Volume loud", "'loud' is not a number"},
        BadLine{"press ScenarioProbe.items[active].x", "has no members"},
        BadLine{"press ScenarioProbe.target[active]", "indexes a GameObject, not an array"},
        BadLine{"press ScenarioProbe.target/", "ends in '/'"},
        BadLine{"expect position Canvas 1 2", "expected: expect position PATH X Y Z [within DISTANCE]"},
        BadLine{"expect position Canvas 1 2 x", "'x' is not a number"},
        BadLine{"expect rotation Canvas 1 2 3 near 1", "expected: expect rotation PATH X Y Z [within DEGREES]"},
        BadLine{"expect playing Canvas yes", "the state must be true or false"},
        BadLine{"expect animator Canvas", "expected: expect animator PATH PARAMETER ..."},
        BadLine{"expect quality high", "'high' is not a quality level"},
        BadLine{"expect pref TotalCash gone", "neither a 32-bit integer nor a quoted string"},
        BadLine{"expect ad _NoSuchAd ignored", "unknown ad request '_NoSuchAd'"},
        BadLine{"expect toast", "expected: expect toast \"TEXT\""},
        BadLine{"expect no scene Splash", "expect no takes log, ad, toast, link or note, not 'scene'"},
        BadLine{"expect note", "expected: expect note \"TEXT\""},
        BadLine{"ads", "expected: ads fill|network-errors RATE"},
        BadLine{"ads fill", "expected: ads fill RATE"},
        BadLine{"ads fill lots", "a rate: 'lots' is not a number"},
        BadLine{"ads network-errors 1.5", "a rate is from 0 to 1, not 1.5"},
        BadLine{"ads latency -1", "a step takes 0 to 3600 seconds"},
        BadLine{"ads weather 1", "unknown ads setting 'weather'"},
        BadLine{"ads unit carsim-banner-hf", "expected: ads unit ID no-fill|network-error|fill|random"},
        BadLine{"ads unit carsim-banner-hf sometimes", "not 'sometimes'"},
        BadLine{"ads close now", "expected: ads close"},
        BadLine{"expect no log", "expected: expect no log \"LINE\""},
        BadLine{"print", "expected: print PATH, or print scene, active"},
        BadLine{"print field", "expected: print field Component.field ..."},
        BadLine{"print scene now", "expected: print scene"},
        BadLine{"clock", "expected: clock set YYYY-MM-DDTHH:MM:SS, or clock advance DURATION"},
        BadLine{"clock rewind 1h", "expected: clock set YYYY-MM-DDTHH:MM:SS, or clock advance DURATION"},
        BadLine{"clock advance soon", "'soon' is not a duration: a number followed by s, m, h or d"},
        BadLine{"clock advance 5", "'5' is not a duration"},
        BadLine{"clock advance h", "'h' is not a duration"},
        BadLine{"clock advance 9999d", "clock advance takes at most 3660 days"},
        BadLine{"clock set tomorrow", "'tomorrow' is not a local date and time YYYY-MM-DDTHH:MM:SS"},
        BadLine{"clock set 2025-02-30T10:00:00", "'2025-02-30T10:00:00' is not a local date and time"},
        BadLine{"start MainMenu", "start must come before every other step"}));

TEST(Parser, ReportsEveryBadLineNotOnlyTheFirst) {
    std::vector<ParseError> errors;
    parseScenario("wait x\nframes 1\nfly\n\n# fine\nexpect scene Nope\n", "s.txt", errors);
    // An ASSERT, because the lines below index the list and would read past its end if an error
    // were lacking.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].line, 1);
    EXPECT_EQ(errors[1].line, 3);
    EXPECT_EQ(errors[2].line, 6);
    EXPECT_EQ(formatError("s.txt", errors[1]), "s.txt:3: unknown command 'fly'");
}

// Fourteen lines give thirteen steps, as the comment line makes none. The checks below go by step
// index: "start" is 0, "wait" is 1 and the closing "at" is 12, so a line added in the middle
// shifts the indexes after it.
TEST(Parser, ReadsAWellFormedScript) {
    Script s = parsed(
        "start MainMenu\n"
        "  # indented comment\n"
        "wait 1.5   # trailing comment\n"
        "call ScenarioProbe.SetName \"two words # not a comment\"\n"
        "call ScenarioProbe.SetMode Busy\n"
        "call ScenarioProbe.Show Canvas/Panel\n"
        "call ScenarioProbe.Show null\n"
        "press ScenarioProbe.items[1]\n"
        "press \"Main.Camera\"\n"
        "press Canvas/Prompt/Later if shown\n"
        "pref set Name \"x\"\n"
        "pref set TotalCash -5\n"
        "expect field ScenarioProbe.name \"two words # not a comment\"\n"
        "at MainMenu\n");
    ASSERT_EQ(s.steps.size(), 13u);
    EXPECT_EQ(s.startScene, "MainMenu");
    EXPECT_EQ(s.steps[1].line, 3);
    EXPECT_DOUBLE_EQ(std::get<step::Wait>(s.steps[1].action).seconds, 1.5);
    // The quotes are gone from the value but the # inside them is kept, whereas the # after "wait
    // 1.5" starts a comment.
    EXPECT_EQ(std::get<step::Call>(s.steps[2].action).args.at(0).value, "two words # not a comment");
    EXPECT_EQ(std::get<step::Call>(s.steps[3].action).args.at(0).value, "Busy");
    // An object argument keeps its path as text, while the bare word null in the next call sets a
    // flag instead of being taken for an object's name.
    EXPECT_EQ(std::get<step::Call>(s.steps[4].action).args.at(0).object->text, "Canvas/Panel");
    EXPECT_TRUE(std::get<step::Call>(s.steps[5].action).args.at(0).nullObject);
    const auto& press = std::get<step::Press>(s.steps[6].action);
    ASSERT_TRUE(press.button.field);
    // ScenarioProbe.items[1] is read as a path through a component's field, so button.field is set
    // and the bracketed index is its first step, held as a size_t.
    EXPECT_EQ(std::get<size_t>(press.button.field->steps.at(0)), 1u);
    // Quoting keeps a dotted object name an object path.
    EXPECT_FALSE(std::get<step::Press>(s.steps[7].action).button.field);
    EXPECT_FALSE(std::get<step::Press>(s.steps[7].action).ifShown);
    EXPECT_TRUE(std::get<step::Press>(s.steps[8].action).ifShown);
    // The form of the value picks its type: a quoted x is kept as a string, a bare -5 as an
    // integer.
    EXPECT_EQ(std::get<step::PrefSet>(s.steps[9].action).value.stringValue, "x");
    EXPECT_EQ(std::get<step::PrefSet>(s.steps[10].action).value.intValue, -5);
    // The result is the index of the step after the "at" line. The marker is step 12 of 13, so 13
    // equals steps.size() and means that nothing follows it; a scene without a marker gives
    // nullopt, which must not be confused with that.
    EXPECT_EQ(s.afterMarker("MainMenu"), 13u);
    EXPECT_EQ(s.afterMarker("Garage"), std::nullopt);
    // A step also keeps its source line as typed, quotes included, next to the decoded values
    // checked above.
    EXPECT_EQ(s.steps[2].text, "call ScenarioProbe.SetName \"two words # not a comment\"");
}

// Covers the options that change what a step means rather than just its value: "with" pairs,
// "absent", "within", "ignored", "no" and the [active] index.
TEST(Parser, ReadsTheNewSteps) {
    Script s = parsed(
        "at Gameplay_City with EnableParking 1 Name \"x\"\n"
        "expect pref TotalCash absent\n"
        "expect pref TotalCash +5\n"
        "expect position ScenarioProbe.items[active]/Bay 1 2.5 -3 within 0.5\n"
        "expect ad _ShowBannerAd ignored\n"
        "expect no ad\n"
        "call ScenarioProbe.Place null 3\n"
        "drag 0 0 10 0 0.25\n");
    const auto& at = std::get<step::At>(s.steps[0].action);
    ASSERT_EQ(at.with.size(), 2u);
    EXPECT_EQ(at.with[0].key, "EnableParking");
    // The pairs after "with" stay in script order, and each takes its type from how it is written:
    // 1 is an integer, "x" a string.
    EXPECT_EQ(at.with[0].intValue, 1);
    EXPECT_EQ(at.with[1].stringValue, "x");
    // A bare "absent" asks for a key that is not stored, so it sets a flag instead of a value.
    // Other bare words such as "gone" are refused, as a row of the table above shows.
    EXPECT_TRUE(std::get<step::Expect>(s.steps[1].action).want.absent);
    // An integer is brought to its plain form, so +5 is held as the text 5 and a script may write
    // either.
    EXPECT_EQ(std::get<step::Expect>(s.steps[2].action).want.value.text, "5");
    const auto& pos = std::get<step::Expect>(s.steps[3].action);
    EXPECT_EQ(pos.query.what, Query::What::Position);
    ASSERT_TRUE(pos.query.object && pos.query.object->field);
    // [active] becomes an ActiveElement marker in the place where [1] would give a size_t, so code
    // that walks these steps has to handle both alternatives.
    EXPECT_TRUE(std::holds_alternative<FieldPath::ActiveElement>(pos.query.object->field->steps.at(0)));
    // What follows the slash is kept apart from the field path and without the slash itself. A
    // path that ends in the slash is an error, so "below" is not left blank by a stray one.
    EXPECT_EQ(pos.query.object->below, "Bay");
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, and
    // would split the macro's arguments at the commas.
    EXPECT_EQ(pos.want.vector, (engine::Vec3{1, 2.5f, -3}));
    EXPECT_FLOAT_EQ(pos.want.within, 0.5f);
    const auto& ad = std::get<step::ExpectEvent>(s.steps[4].action);
    EXPECT_TRUE(ad.ignored);
    EXPECT_EQ(ad.text, "_ShowBannerAd");
    const auto& none = std::get<step::ExpectEvent>(s.steps[5].action);
    EXPECT_TRUE(none.none);
    // Without a request name, text stays unset and the step speaks of ads in general. The name may
    // be left out after "no"; a plain "expect ad" must have one, and so must "expect no log" its
    // line.
    EXPECT_FALSE(none.text);
    const auto& call = std::get<step::Call>(s.steps[6].action);
    ASSERT_EQ(call.args.size(), 2u);
    // Arguments keep the order of the operation's parameters (object, int), and null fills an
    // object slot in a call with several arguments too.
    EXPECT_TRUE(call.args[0].nullObject);
    EXPECT_EQ(call.args[1].value, 3);
    EXPECT_DOUBLE_EQ(std::get<step::Drag>(s.steps[7].action).seconds, 0.25);
}

// EF BB BF is the byte order mark in UTF-8. Left in place it would stick to the first word and
// make "wait" an unknown command, which parsed() would report.
TEST(Parser, SkipsAByteOrderMark) {
    EXPECT_EQ(parsed("\xEF\xBB\xBF" "wait 1\n").steps.size(), 1u);
}

// The inputs put an overlong token in several places (command, scene, operation, field) and
// decoded newlines and tabs in others. In the source "\\n" is a backslash and an n, which the
// tokenizer turns into a real newline, so a message that echoed the token raw would break into two
// lines.
TEST(Parser, MessagesAreOneLineAndShowAtMostAboutTwoHundredCharactersOfAToken) {
    const std::string huge(10000, 'w');
    // (The gameplay controller declares over a hundred fields, all listed
    // after an unknown one up to a length.)
    for (const std::string& line : std::vector<std::string>{huge, "expect scene " + huge, "expect scene \"Gar\\nage\"",
                                    "call ScenarioProbe." + huge, "key \"a\\tb\" down", "wait \"1\\n\"",
                                    "expect active Gameplay_Handler." + huge + " true"}) {
        std::vector<ParseError> errors;
        parseScenario(line + "\n", "s.txt", errors);
        ASSERT_EQ(errors.size(), 1u) << line.substr(0, 40);
        std::string shownError = formatError("s.txt", errors[0]);
        EXPECT_EQ(shownError.find('\n'), std::string::npos) << shownError;
        EXPECT_EQ(shownError.find('\t'), std::string::npos) << shownError;
        // A cut at 200 leaves a run of at most 200 w's, so a run of 201 means that some message
        // quoted the token without going through the cut.
        EXPECT_EQ(shownError.find(std::string(201, 'w')), std::string::npos) << shownError.substr(0, 80);
        // The bound is well above 200 because the message for an unknown field also lists
        // candidates, and that list has to be limited as well.
        EXPECT_LT(shownError.size(), 1500u) << shownError.substr(0, 80);
    }
    // A newline is shown by its usual escape, another control character as \x and two hex digits.
    EXPECT_EQ(shown("a\nb\x01"), "a\\nb\\x01");
    std::string cut = shown(std::string(300, 'y'));
    // Of 300 bytes the first 200 are kept, and the mark states the 100 left out.
    EXPECT_EQ(cut, std::string(200, 'y') + "…(+100 bytes)");
    // A cut never splits a character.
    std::string accents;
    for (int i = 0; i < 150; ++i) accents += "\xC3\xA9";  // é
    EXPECT_TRUE(shown(accents).starts_with(accents.substr(0, 200) + "…"));
}

// An advance may be negative and fractional. Durations compare by value whatever their unit, so
// the expected values can be written in hours or seconds.
TEST(Parser, ReadsClockSteps) {
    std::vector<ParseError> errors;
    Script s = parseScenario("clock set 2025-03-11T09:00:00\nclock advance 23h\nclock advance -1.5d\nclock advance 90s\n",
                             "s.txt", errors);
    ASSERT_TRUE(errors.empty()) << errors.front().message;
    using namespace std::chrono;
    EXPECT_EQ(std::get<step::Clock>(s.steps[0].action).set, culture::parseIso("2025-03-11T09:00:00"));
    EXPECT_EQ(std::get<step::Clock>(s.steps[1].action).advance, hours{23});
    // 1.5 days are 36 hours, and the minus sign turns the clock back.
    EXPECT_EQ(std::get<step::Clock>(s.steps[2].action).advance, -hours{36});
    EXPECT_EQ(std::get<step::Clock>(s.steps[3].action).advance, seconds{90});
    // An advance leaves "set" empty, which is how the two forms of the clock step are told apart.
    EXPECT_FALSE(std::get<step::Clock>(s.steps[3].action).set);
}

// quoteIfNeeded and tokenize must be inverses for a single token. The texts are those that go
// wrong bare: "two words" would split in two, "#hash" would be a comment, and the empty text would
// give no token at all.
TEST(Tokens, QuoteRoundTrips) {
    for (std::string text : {"plain", "two words", "a \"quoted\" word", "back\\slash", "#hash", "", "tab\there"}) {
        std::vector<Token> tok;
        std::string why;
        ASSERT_TRUE(tokenize(quoteIfNeeded(text), tok, why)) << why;
        // Guards the index below and catches a text that came back as no token or as several.
        ASSERT_EQ(tok.size(), 1u) << text;
        EXPECT_EQ(tok[0].text, text);
    }
}

}  // namespace
}  // namespace carsim::app
