// The least a host does for one value, as a whole process: load the plugin, find
// ContentGetValue, ask one field of one file. make bench sets cdainfo's start-up beside it.
//   bare_host PLUGIN FILE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>

// ContentGetValue as include/cdafields/content_plugin.h declares it, seen from C on Linux.
typedef int32_t (*ContentGetValueFn)(const char*, int32_t, int32_t, void*, int32_t, int32_t);

int main(int argc, char** argv) {
    void* plugin = argc == 3 ? dlopen(argv[1], RTLD_NOW | RTLD_LOCAL) : NULL;
    ContentGetValueFn getValue =
        plugin != NULL ? (ContentGetValueFn)dlsym(plugin, "ContentGetValue") : NULL;
    if (getValue == NULL) {
        fprintf(stderr, "usage: bare_host PLUGIN FILE (%s)\n", argc == 3 ? dlerror() : "");
        return 2;
    }
    char value[260];
    // Field 0, unit 0: the serial, as text (field type 8).
    if (getValue(argv[2], 0, 0, value, sizeof value, 0) != 8) {
        return 1;
    }
    puts(value);
    return 0;
}
