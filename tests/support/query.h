// One ContentGetValue call into a guarded buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cdafields/content_plugin.h"
#include "guarded_buffer.h"
#include "host_plugin.h"
#include "plugin_host/plugin_library.h"

namespace testing_support {

struct QueryResult {
    std::int32_t result;
    std::shared_ptr<GuardedBuffer> value;
};

// One call of `plugin`.
inline QueryResult Query(const cdainfo::PluginLibrary& plugin, const std::string& file,
                         std::int32_t field, std::int32_t unit, std::int32_t maxlen = 260,
                         std::int32_t flags = 0) {
    auto buffer = std::make_shared<GuardedBuffer>(1024);
    const std::int32_t result =
        plugin.GetValue(file.c_str(), field, unit, buffer->data(), maxlen, flags);
    return {result, buffer};
}

// One call of the library the build produced.
inline QueryResult Query(const std::string& file, std::int32_t field, std::int32_t unit,
                         std::int32_t maxlen = 260, std::int32_t flags = 0) {
    return Query(Plugin(), file, field, unit, maxlen, flags);
}

// The value as text, whatever its type: the way tests compare answers.
inline std::string Shown(const QueryResult& answer) {
    const GuardedBuffer& v = *answer.value;
    switch (answer.result) {
        case cdafields::Numeric32:
            return std::to_string(v.Int32());
        case cdafields::Numeric64:
            return std::to_string(v.Int64());
        case cdafields::Time:
            return std::to_string(v.Word(0)) + ":" + std::to_string(v.Word(1)) + ":" +
                   std::to_string(v.Word(2));
        case cdafields::String:
            return v.Text();
        default:
            return "result " + std::to_string(answer.result);
    }
}

// The serial a track file shows (field 0), or the result code when it shows none.
inline std::string Serial(const std::string& file) {
    const auto answer = Query(file, 0, 0);
    return answer.result == cdafields::String ? answer.value->Text()
                                              : "result " + std::to_string(answer.result);
}

// How many bytes a result of this type may write.
inline std::size_t Footprint(const QueryResult& answer) {
    switch (answer.result) {
        case cdafields::Numeric32:
            return 4;
        case cdafields::Numeric64:
            return 8;
        case cdafields::Time:
            return 6;
        case cdafields::String:
            return answer.value->Text().size() + 1;
        default:
            return 0;
    }
}

}  // namespace testing_support
