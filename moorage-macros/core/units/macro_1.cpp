// One translation unit of the library the macro crate links: build.rs
// compiles every units/macro_*.cpp, and CMake builds the library from the
// same files. A few large units build much faster than one per source.
//
// The rule that makes this safe: no two sources of one unit define a
// file-local name (in an anonymous namespace) in the same namespace. A
// clash is not always an error (functions of one name are overloads, and a
// later source could quietly call an earlier one's), so sources prefix their
// file-local helpers with their file's name (`wire_`, `views_`, ...), and
// scripts/check-units holds every unit to the rule. It also compiles each
// source on its own, so that every source includes what it uses.
#include "syntax/comma.cpp"
#include "syntax/parse_attr.cpp"
#include "syntax/parse_generics.cpp"
#include "syntax/parse_item.cpp"
#include "syntax/skim.cpp"
#include "syntax/views.cpp"
#include "token/error.cpp"
#include "token/text.cpp"
#include "token/wire.cpp"
