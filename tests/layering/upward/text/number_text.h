// A planted fault: a layer low down that reaches up to the plugin.
#pragma once

#include "plugin/field_table.h"
