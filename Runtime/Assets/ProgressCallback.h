#pragma once

#include <functional>
#include <string_view>

namespace Orvex {

// Reports the progress of a long operation; an empty function means no report.
// The info text is a view so that a call per splat allocates nothing.
using ProgressCallback = std::function<void(std::string_view info, float progress)>;

} // namespace Orvex
