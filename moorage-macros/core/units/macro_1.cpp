// One translation unit of the library the macro crate links: build.rs
// compiles every units/macro_*.cpp, and CMake builds the library from the
// same files, so a name clash between two sources of one unit breaks both
// builds at once. Sources keep their file-local helpers apart by prefixing
// them with the file's name (`wire_`, `views_`, ...).
#include "base/fault.cpp"
#include "base/string.cpp"
#include "token/error.cpp"
#include "token/text.cpp"
#include "token/token_tree.cpp"
#include "token/wire.cpp"
#include "syntax/comma.cpp"
#include "syntax/cursor.cpp"
#include "syntax/node.cpp"
#include "syntax/parse_attr.cpp"
#include "syntax/parse_generics.cpp"
#include "syntax/parse_item.cpp"
#include "syntax/skim.cpp"
#include "syntax/views.cpp"
