// The one place where the ids the generated header declares are defined.
#include <initguid.h>

#include "devicelib/com/ComIds.h"
