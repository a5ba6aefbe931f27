#include "core/ZANT_unit_Functions.h"

// ---- Count and size texts, bit fields ----

// ---- Folder pattern masks ----
