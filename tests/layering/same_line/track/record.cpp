// Planted fault: track/ and host/ stand on one line, and neither includes the other.
#include "base/constants.h"
#include "host/copy_to_host.h"
