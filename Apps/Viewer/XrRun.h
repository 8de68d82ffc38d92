#pragma once

#include "ViewerOptions.h"

// orvex-viewer --xr: the viewer as a headset app on the OpenXR runtime. The runtime paces the
// frames; the head and the right controller drive the rig's camera and pointer. It brings the
// scene in as the desktop run does (a file, the default scene, or --url), writes both eye
// images of each submitted frame as eye0_NNNN.png (left) and eye1_NNNN.png (right) with --out,
// and with --frames N asks the runtime to end the session once N frames of the scene were
// submitted. With --script it runs the script's steps instead (XrScriptHost), a scene file
// answering the file dialog, then ends the session. Throws NoOpenXRRuntime without a runtime.
// Returns the exit code.
int RunXr(const ViewerOptions& options);
