// A title as a line of the CD player database holds it, so that the reader gives it back.
#pragma once

#include <string>

namespace cdafields::database {

// The value written for `title` (UTF-8): a line break (CR LF, CR or LF), which no line of the
// file can hold, and every other C0 control character (NUL and TAB included) and DEL, which a
// title has no use for and a terminal may act on, become one blank each; blanks at either end,
// which every reader drops, go; and a value that starts and ends with the same quote, which the
// reader would strip, is put in double quotes, so that its own quotes survive. Every other
// character stands as it is: "=",
// "[", ";" and "#" mean nothing after the key of a line.
std::string DatabaseValue(const std::string& title);

}  // namespace cdafields::database
