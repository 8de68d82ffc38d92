/*
 * Turns a text script into a list of checked steps, one per line. Load reads a file and hands its
 * text to Parse, which cuts it into lines, drops blank and comment lines and passes the others to
 * ParseStep. Arguments are validated here, so a malformed line raises a ScriptError with its line
 * number and no partial script is returned. The helpers work on views into the text, and the steps
 * keep their own copies.
 */
#include "Script.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
// Includes the carriage return, so lines ending in CRLF parse like those ending in LF.
constexpr std::string_view k_Blanks = " \t\r";

std::string_view Trim(std::string_view s) {
    const size_t begin = s.find_first_not_of(k_Blanks);
    if (begin == std::string_view::npos)
        return {};
    return s.substr(begin, s.find_last_not_of(k_Blanks) - begin + 1);
}

// Removes one outer pair only; the length test keeps a lone quote from counting as both ends.
std::string_view Unquote(std::string_view s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        return s.substr(1, s.size() - 2);
    return s;
}

// Quotes do not group here: "a b" in quotes gives two words. Steps that take free text therefore
// use the untouched rest of the line.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    while (!(s = Trim(s)).empty()) {
        const size_t end = std::min(s.find_first_of(k_Blanks), s.size());
        words.push_back(s.substr(0, end));
        s.remove_prefix(end);
    }
    return words;
}

template <typename T>
bool ReadNumber(std::string_view word, T& value) {
    // The whole word must be consumed, so "12x" is refused, as are numbers out of range for T. The
    // caller's value is written only on success, which lets it hold a default.
    T read{};
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), read);
    if (ec != std::errc() || end != word.data() + word.size())
        return false;
    value = read;
    return true;
}

bool ReadSeconds(std::string_view word, double& seconds) {
    double read = 0;
    // from_chars accepts "inf" and "nan", hence the separate finite test; zero is allowed.
    if (!ReadNumber(word, read) || !std::isfinite(read) || read < 0)
        return false;
    seconds = read;
    return true;
}

// Expects a trimmed, non-empty line, as Parse supplies, so the step name is never empty.
ScriptStep ParseStep(int line, std::string_view source) {
    ScriptStep step;
    step.line = line;
    step.source = std::string(source);
    const size_t split = std::min(source.find_first_of(k_Blanks), source.size());
    const std::string_view name = source.substr(0, split);
    const std::string_view rest = Trim(source.substr(split));
    const std::vector<std::string_view> words = Words(rest);
    auto fail = [&](const std::string& reason) { return ScriptError(line, std::string(name) + ": " + reason); };
    auto wantRest = [&](const char* what) {
        if (Unquote(rest).empty())
            throw fail(std::string("wants ") + what);
        return std::string(Unquote(rest));
    };

    if (name == "wait") {
        step.kind = ScriptStepKind::Wait;
        if (words.size() != 1 || !ReadNumber(words[0], step.frames) || step.frames < 0)
            throw fail("wants a number of frames");
    } else if (name == "sleep") {
        step.kind = ScriptStepKind::Sleep;
        if (words.size() != 1 || !ReadSeconds(words[0], step.seconds))
            throw fail("wants a number of seconds");
    } else if (name == "wait-for") {
        step.kind = ScriptStepKind::WaitFor;
        step.seconds = Script::k_DefaultWaitForSeconds;
        std::string_view text = rest;
        // A number at the end is a time limit only if some text precedes it. In wait-for "Render
        // done" 30 the limit is 30 seconds; wait-for 30 looks for the text 30. Quoting "Level 5"
        // keeps its number in the text, because the last word is then 5 with a quote attached,
        // which does not parse.
        if (words.size() > 1 && ReadSeconds(words.back(), step.seconds))
            text = Trim(rest.substr(0, rest.size() - words.back().size()));
        step.text = std::string(Unquote(text));
        if (step.text.empty())
            throw fail("wants the text to wait for");
    } else if (name == "click") {
        step.kind = ScriptStepKind::Click;
        step.text = wantRest("the name of a shown object");
    } else if (name == "press") {
        step.kind = ScriptStepKind::Press;
        if (words.size() != 1)
            throw fail("wants one button or key name");
        step.text = std::string(words[0]);
    } else if (name == "pointer") {
        step.kind = ScriptStepKind::Pointer;
        if (words.size() != 1 || (words[0] != "on" && words[0] != "off"))
            throw fail("wants on or off");
        step.on = words[0] == "on";
    } else if (name == "type") {
        step.kind = ScriptStepKind::Type;
        step.text = wantRest("the text to type");
    } else if (name == "look") {
        step.kind = ScriptStepKind::Look;
        float xyz[3];
        if (words.size() != 3)
            throw fail("wants a world point X Y Z");
        for (int i = 0; i < 3; ++i)
            if (!ReadNumber(words[size_t(i)], xyz[i]) || !std::isfinite(xyz[i]))
                throw fail("wants a world point X Y Z");
        step.point = {xyz[0], xyz[1], xyz[2]};
    } else if (name == "shot") {
        step.kind = ScriptStepKind::Shot;
        step.text = wantRest("a file name");
        // Shots land in the output folder: a name that climbs out of it or names a folder of
        // its own is refused.
        const std::filesystem::path file(step.text);
        // The root-name test also catches Windows names such as C:a.png, which are not absolute;
        // the file-name test refuses a trailing slash.
        if (file.is_absolute() || file.has_root_name() || !file.has_filename())
            throw fail("wants a file name inside the output folder");
        // Whole path components are compared, so a..b.png passes while a/../b.png is refused.
        for (const std::filesystem::path& part : file)
            if (part == "..")
                throw fail("wants a file name inside the output folder");
    } else if (name == "quit") {
        step.kind = ScriptStepKind::Quit;
        if (!words.empty())
            throw fail("takes nothing");
    } else {
        throw ScriptError(line, "unknown step '" + std::string(name) + "'");
    }
    return step;
}
} // namespace

Script Script::Parse(std::string_view text) {
    Script script;
    int line = 0;
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so error messages give the line as
        // an editor shows it.
        ++line;
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view source = Trim(text.substr(0, end));
        // Drops the newline as well; the minimum covers a last line without one, where end + 1
        // would exceed the text.
        text.remove_prefix(std::min(end + 1, text.size()));
        // A # starts a comment only at the front of a line; later on it belongs to the step's
        // text.
        if (source.empty() || source.front() == '#')
            continue;
        script.steps.push_back(ParseStep(line, source));
    }
    return script;
}

Script Script::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ScriptError(0, "cannot read the script " + path);
    std::ostringstream text;
    text << in.rdbuf();
    // The temporary string lives until Parse returns, and by then each step has copied what it
    // needs.
    return Parse(text.str());
}
