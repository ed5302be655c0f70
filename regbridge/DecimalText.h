#pragma once

#include <cstdint>
#include <cstdlib>

// The agent and the databases carry numbers as decimal text.
inline int32_t decimalText(const char *text)
{
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}
