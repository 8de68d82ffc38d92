#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One run of the real orvex-viewer: its arguments, its environment on top of this process's,
// and what it printed and returned. Runs to its end; the scripts bound their own waits.
struct ViewerRun {
    int exitCode = -1;
    std::string output; // stdout and stderr, in the order written

    // Throws std::runtime_error when the program cannot be started.
    static ViewerRun Start(const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& environment,
                           const std::filesystem::path& outputFile);
};
