// Console-only debug and error lines that name the function and line.
#pragma once

#include <cstdio>

#define DBG_PRINT(format, ...) printf("DBG:%s()@%d: " format, __func__, __LINE__, ##__VA_ARGS__)
#define ERR_PRINT(format, ...) printf("ERR:%s()@%d: " format, __func__, __LINE__, ##__VA_ARGS__)
