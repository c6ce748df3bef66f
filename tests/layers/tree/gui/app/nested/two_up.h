#include "../../components/root.h"
