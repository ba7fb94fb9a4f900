// A planted fault: the tool's system room reaching up to the host of the plugin.
#pragma once

#include "database/database_encoding.h"
#include "plugin_host/report.h"
