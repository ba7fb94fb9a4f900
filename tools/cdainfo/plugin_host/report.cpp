/*
 * Questions a loaded plugin and gathers its answers as plain data. QueryFiles walks the catalogue
 * once, then QueryFile puts every column to each file and Decode reads the value buffer according
 * to the result code. Answers are stored in column order, and position alone ties an answer to its
 * column.
 */
#include "plugin_host/report.h"

#include <cstdio>

#include "plugin_host/file_error_reason.h"

namespace cdainfo {

namespace {

using namespace cdafields;

constexpr std::int32_t kBufferSize = 1024;

}  // namespace

// Works from the last byte to the first: 2C 01 with a count of 2 gives 0x012C, which is 300. Up to
// 8 bytes fit.
std::uint64_t LoadLe(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

namespace {

Answer Decode(std::int32_t result, const unsigned char* value) {
    switch (result) {
        case Numeric32:
            // The cast to 32 bits restores the sign before widening: FF FF FF FF becomes -1, not
            // 4294967295.
            return {result, static_cast<std::int32_t>(LoadLe(value, 4)), ""};
        case Numeric64:
            return {result, static_cast<std::int64_t>(LoadLe(value, 8)), ""};
        case Time: {
            // Three 16-bit numbers in a row; 0, 4 and 7 give "0:04:07".
            const auto hour = static_cast<unsigned>(LoadLe(value, 2));
            const auto minute = static_cast<unsigned>(LoadLe(value + 2, 2));
            const auto second = static_cast<unsigned>(LoadLe(value + 4, 2));
            char text[32];
            std::snprintf(text, sizeof text, "%u:%02u:%02u", hour, minute, second);
            return {result, 0, text};
        }
        case String:
            // The text ends at the first NUL, which must lie within the buffer.
            return {result, 0, reinterpret_cast<const char*>(value)};
        default:
            return {result, 0, ""};
    }
}

}  // namespace

std::vector<Column> WalkCatalogue(const PluginLibrary& plugin) {
    std::vector<Column> columns;
    for (std::int32_t index = 0;; ++index) {
        char name[kBufferSize] = {};
        char units[kBufferSize] = {};
        if (plugin.GetSupportedField(index, name, units, kBufferSize) == cdafields::NoMoreFields) {
            break;
        }
        // A field without units still gets one column, with unit index 0.
        if (units[0] == '\0') {
            columns.push_back({index, 0, name, ""});
            continue;
        }
        std::int32_t unitIndex = 0;
        const std::string list = units;
        for (std::size_t start = 0;; ++unitIndex) {
            const std::size_t bar = list.find('|', start);
            // For "a|b" the bar at 1 gives unit 0 "a", then unit 1 "b". At the last unit `bar` is
            // npos, and the huge length makes substr take the rest.
            columns.push_back({index, unitIndex, name, list.substr(start, bar - start)});
            if (bar == std::string::npos) {
                break;
            }
            start = bar + 1;
        }
    }
    return columns;
}

FileReport QueryFile(const PluginLibrary& plugin, const std::vector<Column>& columns,
                     const std::string& file) {
    FileReport report{file, {}, ""};
    bool fileError = false;
    for (const Column& column : columns) {
        unsigned char value[kBufferSize] = {};
        const std::int32_t result = plugin.GetValue(file.c_str(), column.fieldIndex,
                                                    column.unitIndex, value, kBufferSize, 0);
        report.answers.push_back(Decode(result, value));
        // Gathered over all columns, so the reason is looked up once per file.
        fileError = fileError || result == cdafields::FileError;
    }
    // Why, looked at while the refusal is fresh: the file may change before the report is out.
    if (fileError) {
        report.fileError = FileErrorReason(file);
    }
    return report;
}

FieldsReport QueryFiles(const PluginLibrary& plugin, const std::vector<std::string>& files) {
    // Braced initialisers run left to right: the detection expression is asked for before the
    // catalogue.
    FieldsReport report{DetectString(plugin), WalkCatalogue(plugin), {}};
    for (const std::string& file : files) {
        report.reports.push_back(QueryFile(plugin, report.columns, file));
    }
    return report;
}

std::string DetectString(const PluginLibrary& plugin) {
    // Zeroed, so a plugin that writes nothing gives an empty expression.
    char expression[256] = {};
    plugin.GetDetectString(expression, sizeof expression);
    return expression;
}

}  // namespace cdainfo
