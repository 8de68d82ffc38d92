/*
 * Decides whether a binding path covers a control by comparing the two segment by segment. The
 * pattern's first segment is tested against the device, and each later one against the control
 * segment one place earlier. The segments are views into the caller's text, which lets the usage
 * test work out a prefix of the control path from a segment's position.
 */
#include "Engine/Input/InputControlPath.h"

#include <algorithm>
#include <vector>

#include "Engine/Input/InputDevice.h"
#include "Engine/Text/AsciiCase.h"

namespace Engine {

namespace {
// Gives at least one part, so front() is valid even for an empty path.
std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    while (true) {
        const size_t slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos)
            return parts;
        path.remove_prefix(slash + 1);
    }
}

// Compares what stands before the first '*', then lets the star take ever more characters and
// recurses on the rest. For "touch*" and "touch3", star is 5 and the rest is empty: at i = 5 it is
// compared with "3" and fails, at i = 6 with nothing and matches.
bool Glob(std::string_view pattern, std::string_view text) {
    const size_t star = pattern.find('*');
    if (star == std::string_view::npos)
        return AsciiCase::Equals(pattern, text);
    if (text.size() < star || !AsciiCase::Equals(pattern.substr(0, star), text.substr(0, star)))
        return false;
    const std::string_view rest = pattern.substr(star + 1);
    for (size_t i = star; i <= text.size(); ++i)
        if (Glob(rest, text.substr(i)))
            return true;
    return false;
}

// Layout names are compared exactly, unlike control names. The length test rules out "<>".
bool DeviceMatches(std::string_view segment, const InputDevice& device) {
    if (segment == "*")
        return true;
    if (segment.size() < 3 || segment.front() != '<' || segment.back() != '>')
        return false;
    return device.IsLayout(segment.substr(1, segment.size() - 2));
}
} // namespace

bool InputControlPath::Matches(std::string_view pattern, const InputDevice& device, std::string_view control) {
    const std::vector<std::string_view> wanted = Split(pattern);
    if (!DeviceMatches(wanted.front(), device))
        return false;
    const std::vector<std::string_view> segments = Split(control);
    // The device segment is not part of the control path, hence the minus one.
    if (wanted.size() - 1 > segments.size())
        return false;
    for (size_t i = 1; i < wanted.size(); ++i) {
        const std::string_view want = wanted[i];
        const std::string_view segment = segments[i - 1];
        if (want.size() >= 2 && want.front() == '{' && want.back() == '}') {
            // Usages belong to the path up to and including this segment.
            const size_t end = static_cast<size_t>(segment.data() + segment.size() - control.data());
            const auto& usages = device.Usages(control.substr(0, end));
            const std::string_view usage = want.substr(1, want.size() - 2);
            if (std::none_of(usages.begin(), usages.end(), [&](const std::string& u) { return AsciiCase::Equals(u, usage); }))
                return false;
        } else if (!Glob(want, segment)) {
            return false;
        }
    }
    return true;
}

} // namespace Engine
