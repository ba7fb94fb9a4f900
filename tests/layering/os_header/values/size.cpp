// A planted fault: OS calls outside platform/.
#include <unistd.h>
