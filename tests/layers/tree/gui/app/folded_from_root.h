#include "gui/app/../components/root.h"
