// The part of the token layer that only the tools and tests use: the
// compiler lexes for the macro, so the lexer stays out of what build.rs
// compiles.
#include "token/compare.cpp"
#include "token/lexer.cpp"
#include "token/unicode.cpp"
