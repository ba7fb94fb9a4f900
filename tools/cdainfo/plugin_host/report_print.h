// A fields report shown: a table for a person or a JSON document on standard output, and why
// each file the plugin could not read was refused, on standard error.
#pragma once

#include <ostream>
#include <string>

#include "plugin_host/report.h"

namespace cdainfo {

// The report as a table, or with `json` in UTF-8 whatever the bytes of the names and values
// (see JsonText): without `detect` the document is the array of file reports; with it, an
// object {"detect": TEXT, "files": [file reports]}. The table's detection line is not here: it
// comes before the files are named, as every run's does.
void PrintReport(std::ostream& out, const FieldsReport& report, bool json, bool detect);

// Says on standard error, for each file that gave FileError, why; answers 1 when one did, else
// 0.
int SayFileErrors(const FieldsReport& report);

}  // namespace cdainfo
