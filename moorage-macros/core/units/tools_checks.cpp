// Checks that debug and sanitizer builds run on every parse.
#include "syntax/layout.cpp"
