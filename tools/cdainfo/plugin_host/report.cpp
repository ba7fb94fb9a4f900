#include "plugin_host/report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "output/say.h"
#include "output/visible_text.h"
#include "plugin_host/file_error_reason.h"

namespace cdainfo {

namespace {

using namespace cdafields;

constexpr std::int32_t kBufferSize = 1024;

}  // namespace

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
        case Numeric32: {
            const auto number = static_cast<std::int32_t>(LoadLe(value, 4));
            return {result, std::to_string(number), number};
        }
        case Numeric64: {
            const auto number = static_cast<std::int64_t>(LoadLe(value, 8));
            return {result, std::to_string(number), number};
        }
        case Time: {
            const auto hour = static_cast<unsigned>(LoadLe(value, 2));
            const auto minute = static_cast<unsigned>(LoadLe(value + 2, 2));
            const auto second = static_cast<unsigned>(LoadLe(value + 4, 2));
            char text[32];
            std::snprintf(text, sizeof text, "%u:%02u:%02u", hour, minute, second);
            return {result, text, JsonText(text, TextKind::kSystem)};
        }
        case String: {
            const std::string text(reinterpret_cast<const char*>(value));
            return {result, text, JsonText(text, TextKind::kSystem)};
        }
        default:
            return {result, ResultName(result), nullptr};
    }
}

std::string Label(const Column& column) {
    return column.unit.empty() ? column.field : column.field + " [" + column.unit + "]";
}

bool AllFileErrors(const FileReport& report) {
    for (const Answer& answer : report.answers) {
        if (answer.result != FileError) {
            return false;
        }
    }
    return !report.answers.empty();
}

Json FileReports(const std::vector<Column>& columns, const std::vector<FileReport>& reports) {
    Json files = Json::array();
    for (const FileReport& report : reports) {
        Json fields = Json::array();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            fields.push_back({{"field", JsonText(columns[c].field, TextKind::kSystem)},
                              {"unit", JsonTextOrNull(columns[c].unit, TextKind::kSystem)},
                              {"result", ResultName(report.answers[c].result)},
                              {"value", report.answers[c].json}});
        }
        files.push_back({{"file", JsonText(report.file, TextKind::kSystem)}, {"fields", fields}});
    }
    return files;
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
        if (units[0] == '\0') {
            columns.push_back({index, 0, name, ""});
            continue;
        }
        std::int32_t unitIndex = 0;
        const std::string list = units;
        for (std::size_t start = 0;; ++unitIndex) {
            const std::size_t bar = list.find('|', start);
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
    FileReport report{file, {}, false};
    for (const Column& column : columns) {
        unsigned char value[kBufferSize] = {};
        const std::int32_t result = plugin.GetValue(file.c_str(), column.fieldIndex,
                                                    column.unitIndex, value, kBufferSize, 0);
        report.answers.push_back(Decode(result, value));
        report.fileError = report.fileError || result == cdafields::FileError;
    }
    return report;
}

std::string ResultName(std::int32_t result) {
    switch (result) {
        case cdafields::NoMoreFields:
            return "NoMoreFields";
        case cdafields::Numeric32:
            return "Numeric32";
        case cdafields::Numeric64:
            return "Numeric64";
        case cdafields::Time:
            return "Time";
        case cdafields::String:
            return "String";
        case cdafields::NoSuchField:
            return "NoSuchField";
        case cdafields::FileError:
            return "FileError";
        case cdafields::FieldEmpty:
            return "FieldEmpty";
        default:
            return "result " + std::to_string(result);
    }
}

namespace {

std::string DetectString(const PluginLibrary& plugin) {
    char expression[256] = {};
    plugin.GetDetectString(expression, sizeof expression);
    return expression;
}

void PrintTable(std::ostream& out, const std::vector<Column>& columns,
                const std::vector<FileReport>& reports) {
    std::size_t width = 0;
    for (const Column& column : columns) {
        width = std::max(width, Label(column).size());
    }
    for (std::size_t r = 0; r < reports.size(); ++r) {
        if (r > 0) {
            out << '\n';
        }
        out << VisibleText(reports[r].file) << '\n';
        if (AllFileErrors(reports[r])) {
            // Not a readable track file: one line says it.
            out << "  " << ResultName(cdafields::FileError) << '\n';
            continue;
        }
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string label = VisibleText(Label(columns[c]));
            out << "  " << label << std::string(width - label.size() + 2, ' ')
                << VisibleText(reports[r].answers[c].text) << '\n';
        }
    }
}

}  // namespace

FieldsReport QueryFiles(const PluginLibrary& plugin, const std::vector<std::string>& files) {
    FieldsReport report;
    report.columns = WalkCatalogue(plugin);
    for (const std::string& file : files) {
        report.reports.push_back(QueryFile(plugin, report.columns, file));
    }
    return report;
}

void PrintDetectString(std::ostream& out, const PluginLibrary& plugin) {
    const std::string expression = DetectString(plugin);
    out << VisibleText(expression) << '\n';
}

void PrintReport(std::ostream& out, const PluginLibrary& plugin, const FieldsReport& report,
                 bool json, bool detect) {
    if (!json) {
        PrintTable(out, report.columns, report.reports);
    } else if (!detect) {
        WriteJson(out, FileReports(report.columns, report.reports));
    } else {
        WriteJson(out, {{"detect", JsonText(DetectString(plugin), TextKind::kSystem)},
                        {"files", FileReports(report.columns, report.reports)}});
    }
}

int SayFileErrors(const FieldsReport& report) {
    bool anyFileError = false;
    for (const FileReport& file : report.reports) {
        if (file.fileError) {
            Say((file.file.empty() ? "\"\"" : file.file) + ": " + FileErrorReason(file.file));
            anyFileError = true;
        }
    }
    return anyFileError ? 1 : 0;
}

}  // namespace cdainfo
