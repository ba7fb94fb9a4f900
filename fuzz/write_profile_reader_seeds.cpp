// Writes the seed inputs of the profile_reader fuzzer into the folder it is given (the fuzz
// build runs it whenever the table changes): each row of the table of reading rules
// (tests/support/profile_cases.h) as the CD player field asks it, named "rule-" and the row's
// name. Inputs the fuzzer found failing are kept in fuzz/corpus/, never here.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "profile_cases.h"
#include "profile_reader_checks.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    std::set<std::string> written;
    for (const testing_support::ProfileCase& row : testing_support::kProfileCases) {
        fuzz_checks::ProfileInput input;
        input.section = row.section;
        input.key = row.key;
        input.defaultText = row.defaultText;
        input.file.assign(row.file, row.fileSize);
        std::string name = "rule-";
        for (const char* c = row.name; *c != '\0'; ++c) {
            const bool plain = std::isalnum(static_cast<unsigned char>(*c)) != 0;
            if (plain || (name.back() != '-')) {
                name +=
                    plain ? static_cast<char>(std::tolower(static_cast<unsigned char>(*c))) : '-';
            }
        }
        while (name.back() == '-') {
            name.pop_back();
        }
        // Two rows of one seed name would leave one of them unseeded.
        if (!written.insert(name).second) {
            std::fprintf(stderr, "%s: a second row of the name \"%s\"\n", name.c_str(), row.name);
            return 1;
        }
        std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary | std::ios::trunc);
        out << input.Bytes();
        if (!out) {
            std::perror(name.c_str());
            return 1;
        }
    }
    return 0;
}
