/*
 * Checks the address and contact a user gives, and builds the request address and User-Agent from
 * them. The checks fit how the builders use their input: DiscIdAddress appends a path and query to
 * the base, and UserAgent puts the contact in parentheses. Both builders take their input
 * unchecked, so the checks belong before them.
 */
#include "lookup/service_address.h"

#include "disc/attach_address.h"

namespace cdafields::lookup {

namespace {

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

bool IsPrintable(char c) {
    // The cast lets bytes past ASCII through, even where char is signed.
    return static_cast<unsigned char>(c) > 0x20 && c != 0x7F;
}

}  // namespace

bool CheckServiceAddress(const std::string& address, std::string& why) {
    std::string rest;
    if (StartsWith(address, "https://")) {
        rest = address.substr(8);
    } else if (StartsWith(address, "http://")) {
        rest = address.substr(7);
    } else {
        why = "it must start with https:// (or http://)";
        return false;
    }
    const std::string host = rest.substr(0, rest.find('/'));
    if (host.empty()) {
        why = "it names no host";
        return false;
    }
    for (const char c : address) {
        if (!IsPrintable(c)) {
            why = "it holds a blank or a control character";
            return false;
        }
    }
    if (host.find('@') != std::string::npos) {
        why = "it holds a user name";
        return false;
    }
    if (rest.find_first_of("?#") != std::string::npos) {
        why = "it holds a query or a fragment; give the address up to /ws/2";
        return false;
    }
    return true;
}

std::string DiscIdAddress(const std::string& base, const std::string& discId,
                          const disc::TableOfContents* toc) {
    std::string address = base;
    // A base given as ".../ws/2/" would otherwise lead to ".../ws/2//discid/".
    while (!address.empty() && address.back() == '/') {
        address.pop_back();
    }
    address += "/discid/" + discId + "?inc=recordings+artist-credits&cdstubs=no&fmt=json";
    if (toc != nullptr) {
        address += "&toc=" + disc::TocParameter(*toc);
    }
    return address;
}

bool CheckContact(const std::string& contact, std::string& why) {
    if (contact.empty()) {
        why = "it is empty";
        return false;
    }
    for (const char c : contact) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            why = "it holds a control character";
            return false;
        }
        // A parenthesis would upset the pair that UserAgent puts around the contact. Blanks are
        // allowed.
        if (c == '(' || c == ')') {
            why = "it holds a parenthesis";
            return false;
        }
    }
    return true;
}

std::string UserAgent(const std::string& version, const std::string& contact) {
    return "cdafields/" + version + " ( " + contact + " )";
}

}  // namespace cdafields::lookup
