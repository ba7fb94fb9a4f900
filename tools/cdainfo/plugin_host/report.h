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

// The name of a FieldType or ResultCode, e.g. "String", "FileError".
std::string ResultName(std::int32_t result);

void PrintTable(std::ostream& out, const std::vector<Column>& columns,
                const std::vector<FileReport>& reports);
// JSON in UTF-8, whatever the bytes of the names and values (see JsonText). Without
// the detection string the document is the array of file reports; with it, an object
// {"detect": TEXT, "files": [file reports]}.
void PrintJson(std::ostream& out, const std::vector<Column>& columns,
               const std::vector<FileReport>& reports);
void PrintJsonWithDetectString(std::ostream& out, const std::string& detectString,
                               const std::vector<Column>& columns,
                               const std::vector<FileReport>& reports);

// The `count` bytes at `bytes` as the little-endian number the plugin's numeric values are.
std::uint64_t LoadLe(const unsigned char* bytes, int count);

}  // namespace cdainfo
