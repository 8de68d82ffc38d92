#pragma once

#include <string>

#include "Script.h"
#include "ViewerOptions.h"

// orvex-viewer --script FILE: the viewer's scene driven by a script's steps (Script.h), headless
// into an offscreen view or in a window, shots into --out. The file dialog, when the script
// opens it, picks the scene file given beside it, else the built-in default scene (in a
// window without a file, the desktop's dialog asks). Prints each step as it runs. Returns 0
// when every step ran; otherwise prints the step's line and the reason and returns 1.
int RunScript(const ViewerOptions& options);

// Prints a script's error as orvex-viewer reports it: with the step's line when it has one.
void PrintScriptError(const std::string& scriptPath, const ScriptError& e);
