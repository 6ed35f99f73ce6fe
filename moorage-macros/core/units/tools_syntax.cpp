// The tools' full grammar, on top of the macro's: every expression,
// pattern, statement, type and item, for moorage-expand, the corpus round
// trip and the tests that hold the macro's runs of tokens to it.
#include "syntax/full/invisible.cpp"
#include "syntax/full/parse_expr.cpp"
#include "syntax/full/parse_items.cpp"
#include "syntax/full/parse_pat.cpp"
#include "syntax/full/parse_path.cpp"
#include "syntax/full/parse_stmt.cpp"
#include "syntax/full/parse_type.cpp"
#include "tools/extents.cpp"
