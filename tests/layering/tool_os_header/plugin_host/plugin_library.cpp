// A planted fault: the web library's header outside the tool's system room.
#include "plugin_host/plugin_library.h"

#include <curl/curl.h>
