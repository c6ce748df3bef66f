#include "../components/root.h"
