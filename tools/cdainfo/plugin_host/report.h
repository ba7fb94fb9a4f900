// Asking a loaded plugin for every field of a file, and showing the answers.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "output/json_document.h"
#include "plugin_host/plugin_library.h"

namespace cdainfo {

// One column a host would show: a field, in one of its units (or none).
struct Column {
    std::int32_t fieldIndex;
    std::int32_t unitIndex;
    std::string field;
    std::string unit;  // empty for a field without units
};

// Walks the catalogue with ContentGetSupportedField until NoMoreFields.
std::vector<Column> WalkCatalogue(const PluginLibrary& plugin);

// One answer of ContentGetValue.
struct Answer {
    std::int32_t result;
    std::string text;  // the value as a person reads it, or the result code's name
    Json json;         // the value as a JSON value
};

struct FileReport {
    std::string file;
    std::vector<Answer> answers;  // one per column
    bool fileError;               // some answer was FileError
};

FileReport QueryFile(const PluginLibrary& plugin, const std::vector<Column>& columns,
                     const std::string& file);

// Every column of every file: what a host would show.
struct FieldsReport {
    std::vector<Column> columns;
    std::vector<FileReport> reports;  // one per file, in their order
};

FieldsReport QueryFiles(const PluginLibrary& plugin, const std::vector<std::string>& files);

// The name of a FieldType or ResultCode, e.g. "String", "FileError".
std::string ResultName(std::int32_t result);

// The plugin's detection expression, on a line of its own.
void PrintDetectString(std::ostream& out, const PluginLibrary& plugin);

// The report as a table, or with `json` in UTF-8 whatever the bytes of the names and values
// (see JsonText): without `detect` the document is the array of file reports; with it, an
// object {"detect": TEXT, "files": [file reports]}.
void PrintReport(std::ostream& out, const PluginLibrary& plugin, const FieldsReport& report,
                 bool json, bool detect);

// Says on standard error, for each file that gave FileError, why; answers 1 when one did, else
// 0.
int SayFileErrors(const FieldsReport& report);

// The `count` bytes at `bytes` as the little-endian number the plugin's numeric values are.
std::uint64_t LoadLe(const unsigned char* bytes, int count);

}  // namespace cdainfo
