#pragma once

// The embedded draw program lives with the GPU layer, which builds its pipelines.
#include "Engine/Gpu/GraphicsProgramSource.h"
