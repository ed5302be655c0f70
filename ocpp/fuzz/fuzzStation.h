// The station the ocpp fuzz targets run in: state files in a temporary tree
// removed at exit, recorded commands and sleeps, bus frames captured and
// dropped, records fresh for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Once per process on the first call, then the per-input reset.
void resetFuzzStation();

// The input as the NUL-terminated text the parsers take.
std::string fuzzText(const uint8_t *data, size_t size);
