#include "core/../tests/helper.h"
