// cdainfo's JSON documents: built as nlohmann's ordered_json, so that members keep the order
// they are set in, and written in one layout, with one rule for the bytes of every text.
#pragma once

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

#include "system/system_text.h"

namespace cdainfo {

using Json = nlohmann::ordered_json;

// `text` as a JSON string in UTF-8: from the system's 8-bit character set for kSystem (names,
// the plugin's values, the system's messages), as it is for kUtf8 (titles of a document,
// cdainfo's own words). What is still not well-formed UTF-8 WriteJson writes as U+FFFD.
Json JsonText(const std::string& text, TextKind kind);
// The same, or null for an empty text.
Json JsonTextOrNull(const std::string& text, TextKind kind);

// `text` with every byte sequence that is not well-formed UTF-8 replaced by U+FFFD (one for
// each maximal ill-formed part, as Unicode recommends); well-formed text comes back unchanged.
// WriteJson writes a document's texts so; this is the same rule for text outside a document.
std::string Utf8OrReplacement(const std::string& text);

// `document` and a line end. An array of objects or arrays puts each element on a line of its
// own, two blanks further in than the line the array starts on, and its closing bracket on a
// line of its own at that line's indent; everything else stays on its line, with ", " between
// members and elements and ": " after a name. Texts are escaped as JSON asks, no further, and
// every byte sequence in them that is not well-formed UTF-8 is written as Utf8OrReplacement
// writes it.
void WriteJson(std::ostream& out, const Json& document);

}  // namespace cdainfo
