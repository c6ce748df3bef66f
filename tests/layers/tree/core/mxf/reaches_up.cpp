#include "core/naming/conflict.h"
