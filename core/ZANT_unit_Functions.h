// Project helpers: count and size texts, bit fields, folder pattern masks.
#pragma once

#include "base/BKM_BaseFunctions.h"

#include <cstdint>
#include <string>
#include <vector>

// ---- Count and size texts, bit fields ----

// ---- Folder pattern masks ----
