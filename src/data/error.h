#pragma once

// The program's one error type now lives in core/; this header goes once every user includes it
// from there.
#include "core/error.h"
