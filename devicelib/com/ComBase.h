#pragma once
// What ComBase.idl declares, from the system headers.
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>
