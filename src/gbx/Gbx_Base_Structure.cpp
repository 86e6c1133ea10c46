#include "gbx/Gbx_Base_Structure.h"

// The records are plain data; this unit holds no code of its own.
