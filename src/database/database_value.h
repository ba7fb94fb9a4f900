// A title as a line of the CD player database holds it, so that the reader gives it back.
#pragma once

#include <string>

namespace cdafields::database {

// The value written for `title` (UTF-8): a line break (CR LF, CR or LF) or a NUL, which no line
// of the file can hold, becomes one blank; blanks at either end, which every reader drops, go;
// and a value that starts and ends with the same quote, which the reader would strip, is put in
// double quotes, so that its own quotes survive. Every other character stands as it is: "=",
// "[", ";" and "#" mean nothing after the key of a line.
std::string DatabaseValue(const std::string& title);

}  // namespace cdafields::database
