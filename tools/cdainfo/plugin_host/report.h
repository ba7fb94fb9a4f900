// Asking a loaded plugin for every field of a file, as a file manager does: the answers as
// plain data, which report_print.h shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
    std::int32_t result;  // the FieldType of the value, or the ResultCode when there is none
    std::int64_t number;  // the value of Numeric32 and Numeric64
    std::string text;     // the value of Time ("h:mm:ss") and String, in the system's 8-bit text
};

struct FileReport {
    std::string file;
    std::vector<Answer> answers;  // one per column
    std::string fileError;        // why some answer was FileError (FileErrorReason), else empty
};

FileReport QueryFile(const PluginLibrary& plugin, const std::vector<Column>& columns,
                     const std::string& file);

// Every column of every file: what a host would show.
struct FieldsReport {
    std::string detect;  // the plugin's detection expression
    std::vector<Column> columns;
    std::vector<FileReport> reports;  // one per file, in their order
};

FieldsReport QueryFiles(const PluginLibrary& plugin, const std::vector<std::string>& files);

// The plugin's detection expression, e.g. EXT="CDA" & SIZE=44.
std::string DetectString(const PluginLibrary& plugin);

// The `count` bytes at `bytes` as the little-endian number the plugin's numeric values are.
std::uint64_t LoadLe(const unsigned char* bytes, int count);

}  // namespace cdainfo
