// The Win32 scalar types the engine's signatures use, without including windows.h.
// On Windows they match windows.h exactly (repeating an identical typedef is legal);
// natively DWORD stays 32 bits wide, as every record and shared block expects.
#pragma once

#include <cstdint>

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef unsigned int UINT;
#ifdef _WIN32
typedef unsigned long DWORD;
#else
typedef uint32_t DWORD;
#endif

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

static_assert(sizeof(DWORD) == 4, "DWORD must be 32 bits in every build");
