// Writes the seed inputs of the profile_reader fuzzer into the folder it is given: each row of
// the table of reading rules (tests/support/profile_cases.h) as the CD player field asks it,
// named "rule-" and the row's name. Inputs the fuzzer found failing are kept beside them by
// hand, under names of their own, and are never touched here.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

#include "profile_cases.h"
#include "profile_reader_checks.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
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
        std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary | std::ios::trunc);
        out << input.Bytes();
        if (!out) {
            std::perror(name.c_str());
            return 1;
        }
    }
    return 0;
}
