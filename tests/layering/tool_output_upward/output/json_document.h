// Planted fault: what cdainfo prints may not reach up into the plugin's host.
#pragma once

#include "output/visible_text.h"
#include "plugin_host/report.h"
