// One translation unit of the library the macro crate links: build.rs
// compiles every units/macro_*.cpp, and CMake builds the library from the
// same files, so a name clash between two sources of one unit breaks both
// builds at once. Sources keep their file-local helpers apart by prefixing
// them with the file's name (`item_`, `views_`, ...).
#include "token/error.cpp"
#include "token/text.cpp"
#include "token/token_tree.cpp"
#include "token/wire.cpp"
#include "syntax/node.cpp"
#include "syntax/parse_attr.cpp"
#include "syntax/parse_expr.cpp"
#include "syntax/parse_generics.cpp"
#include "syntax/parse_item.cpp"
#include "syntax/parse_pat.cpp"
#include "syntax/parse_path.cpp"
#include "syntax/parse_stmt.cpp"
#include "syntax/parse_stream.cpp"
#include "syntax/parse_type.cpp"
#include "syntax/views.cpp"
