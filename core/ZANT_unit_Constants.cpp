#include "core/ZANT_unit_Constants.h"
