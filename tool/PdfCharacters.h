#pragma once

// The classes of characters in PDF syntax, for the readers that scan PDF text themselves.

namespace cpdf {

// White space: space, tab, carriage return, line feed, form feed and NUL.
inline bool isPdfWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

// The delimiters, which end a name, a number or a keyword.
inline bool isPdfDelimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '/' || c == '%';
}

inline bool isPdfDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace cpdf
