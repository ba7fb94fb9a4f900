/*
 * Renders a FieldsReport and, separately, says why files failed. PrintReport chooses the form:
 * PrintTable writes aligned text, with names and values passed through VisibleText, while
 * FileReports builds the JSON array with its text passed through JsonText. Both take `answers[c]`
 * as the answer for `columns[c]`, so a report must hold one answer per column for each file, as
 * QueryFiles produces it.
 */
#include "plugin_host/report_print.h"

#include <algorithm>
#include <vector>

#include "output/json_document.h"
#include "output/say.h"
#include "output/visible_text.h"

namespace cdainfo {

namespace {

using namespace cdafields;

// The name of a FieldType or ResultCode, e.g. "String", "FileError".
std::string ResultName(std::int32_t result) {
    switch (result) {
        case NoMoreFields:
            return "NoMoreFields";
        case Numeric32:
            return "Numeric32";
        case Numeric64:
            return "Numeric64";
        case Time:
            return "Time";
        case String:
            return "String";
        case NoSuchField:
            return "NoSuchField";
        case FileError:
            return "FileError";
        case FieldEmpty:
            return "FieldEmpty";
        default:
            // An unlisted code keeps its number, so 42 shows as "result 42".
            return "result " + std::to_string(result);
    }
}

// A field "Length" in unit "s" reads "Length [s]"; without a unit the brackets are left out.
std::string Label(const Column& column) {
    return column.unit.empty() ? column.field : column.field + " [" + column.unit + "]";
}

// The value as a person reads it, or the name of the result that gave none.
std::string TableText(const Answer& answer) {
    switch (answer.result) {
        case Numeric32:
        case Numeric64:
            return std::to_string(answer.number);
        case Time:
        case String:
            return answer.text;
        default:
            return ResultName(answer.result);
    }
}

// A result that carries no value becomes null, which keeps it apart from a real 0 or an empty
// text; the "result" member beside it in FileReports gives the cause.
Json JsonValue(const Answer& answer) {
    switch (answer.result) {
        case Numeric32:
        case Numeric64:
            return answer.number;
        case Time:
        case String:
            return JsonText(answer.text, TextKind::kSystem);
        default:
            return nullptr;
    }
}

bool AllFileErrors(const FileReport& report) {
    for (const Answer& answer : report.answers) {
        if (answer.result != FileError) {
            return false;
        }
    }
    // Without this test a file with no answers, as from an empty catalogue, would count as all
    // errors.
    return !report.answers.empty();
}

void PrintTable(std::ostream& out, const FieldsReport& report) {
    // The labels as shown, the values aligned after the widest.
    std::vector<std::string> labels;
    std::size_t width = 0;
    for (const Column& column : report.columns) {
        // Measured after escaping, because VisibleText can lengthen a label: a TAB takes four
        // characters instead of one.
        labels.push_back(VisibleText(Label(column)));
        width = std::max(width, labels.back().size());
    }
    for (std::size_t r = 0; r < report.reports.size(); ++r) {
        const FileReport& file = report.reports[r];
        // A blank line goes between files, not before the first.
        if (r > 0) {
            out << '\n';
        }
        out << VisibleText(file.file) << '\n';
        if (AllFileErrors(file)) {
            // Not a readable track file: one line says it.
            out << "  " << ResultName(FileError) << '\n';
            continue;
        }
        for (std::size_t c = 0; c < labels.size(); ++c) {
            // Pads to the widest label plus two: with a width of 9, a label of 5 gets 6 spaces and
            // one of 9 gets 2, so the values start in the same place.
            out << "  " << labels[c] << std::string(width - labels[c].size() + 2, ' ')
                << VisibleText(TableText(file.answers[c])) << '\n';
        }
    }
}

Json FileReports(const FieldsReport& report) {
    // An explicit array, so that a report without files is still an array.
    Json files = Json::array();
    for (const FileReport& file : report.reports) {
        Json fields = Json::array();
        for (std::size_t c = 0; c < report.columns.size(); ++c) {
            const Column& column = report.columns[c];
            fields.push_back({{"field", JsonText(column.field, TextKind::kSystem)},
                              {"unit", JsonTextOrNull(column.unit, TextKind::kSystem)},
                              {"result", ResultName(file.answers[c].result)},
                              {"value", JsonValue(file.answers[c])}});
        }
        files.push_back({{"file", JsonText(file.file, TextKind::kSystem)}, {"fields", fields}});
    }
    return files;
}

}  // namespace

void PrintReport(std::ostream& out, const FieldsReport& report, bool json, bool detect) {
    if (!json) {
        PrintTable(out, report);
        return;
    }
    Json document = FileReports(report);
    if (detect) {
        // The right side is built in full before the assignment, so the old array can become the
        // "files" member of the object that replaces it.
        document = {{"detect", JsonText(report.detect, TextKind::kSystem)}, {"files", document}};
    }
    WriteJson(out, document);
}

int SayFileErrors(const FieldsReport& report) {
    bool anyFileError = false;
    for (const FileReport& file : report.reports) {
        if (!file.fileError.empty()) {
            // An empty name is shown as "" so that the line does not begin with a bare colon.
            Say((file.file.empty() ? "\"\"" : file.file) + ": " + file.fileError);
            anyFileError = true;
        }
    }
    return anyFileError ? 1 : 0;
}

}  // namespace cdainfo
