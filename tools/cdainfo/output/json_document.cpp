/*
 * Writes a JSON value in a layout of its own: Write recurses through objects and arrays, and
 * leaves each name and simple value to the library's dump, which quotes and escapes it. The text
 * helpers turn strings into JSON values or apply the same replacement of ill-formed bytes outside
 * a document.
 */
#include "output/json_document.h"

#include "text/utf8_sequence.h"

namespace cdainfo {

namespace {

// The replacing handler is the one rule for the bytes of a text that are not UTF-8: a U+FFFD
// for each maximal ill-formed part, as Utf8OrReplacement writes them.
std::string Scalar(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// One object or array among the elements is enough to spread the whole array over lines. An empty
// array has none and is written as "[]".
bool OneElementALine(const Json& array) {
    for (const Json& element : array) {
        if (element.is_structured()) {
            return true;
        }
    }
    return false;
}

void Write(std::ostream& out, const Json& value, std::size_t indent) {
    if (value.is_object()) {
        out << '{';
        const char* separator = "";
        for (const auto& member : value.items()) {
            // The name is wrapped as a JSON value so that it is quoted and escaped by the same
            // rule as any other text.
            out << separator << Scalar(Json(member.key())) << ": ";
            // The indent stays the same because an object does not start a new line; only a spread
            // array adds two.
            Write(out, member.value(), indent);
            separator = ", ";
        }
        out << '}';
    } else if (value.is_array() && OneElementALine(value)) {
        const std::string inner(indent + 2, ' ');
        out << "[\n";
        for (std::size_t i = 0; i < value.size(); ++i) {
            out << inner;
            Write(out, value[i], indent + 2);
            out << (i + 1 < value.size() ? ",\n" : "\n");
        }
        out << std::string(indent, ' ') << ']';
    } else if (value.is_array()) {
        out << '[';
        for (std::size_t i = 0; i < value.size(); ++i) {
            // OneElementALine has ruled out nested values here, so no recursion is needed.
            out << (i > 0 ? ", " : "") << Scalar(value[i]);
        }
        out << ']';
    } else {
        out << Scalar(value);
    }
}

}  // namespace

std::string Utf8OrReplacement(const std::string& text) {
    static const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        const cdafields::Utf8Sequence next =
            cdafields::NextUtf8Sequence(bytes + i, text.size() - i);
        if (next.wellFormed) {
            out.append(text, i, next.length);
        } else {
            out += kReplacement;
        }
        // Moves past an ill-formed part as well as a good one: an "a", a byte FF and a "b" come
        // out as "a", U+FFFD, "b". The length must be at least 1, or the loop would not end.
        i += next.length;
    }
    return out;
}

Json JsonText(const std::string& text, TextKind kind) {
    return kind == TextKind::kSystem ? SystemTextToUtf8(text) : text;
}

Json JsonTextOrNull(const std::string& text, TextKind kind) {
    return text.empty() ? Json() : JsonText(text, kind);
}

void WriteJson(std::ostream& out, const Json& document) {
    Write(out, document, 0);
    out << '\n';
}

}  // namespace cdainfo
