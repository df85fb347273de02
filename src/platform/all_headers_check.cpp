// Compiles every platform header on its own terms.
#include "platform/all.h"
