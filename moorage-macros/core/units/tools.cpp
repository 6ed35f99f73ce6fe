// The part of the core that only its tools and tests use: the compiler
// lexes for the macro, so the lexer stays out of what build.rs compiles.
#include "token/compare.cpp"
#include "token/lexer.cpp"
