#include <vector>
#include "gui/ui/node.h"
#include "../ui/node.h"
#include "core/error.h"
#include "relative_up.h"
