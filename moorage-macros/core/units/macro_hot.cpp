// The hot unit: the code every token passes through, many times over, in
// every expansion. build.rs compiles it optimised even where cargo asks for
// no optimisation (see DEFAULT_HOT_OPT in build/flags.rs): here that costs
// the build little and halves the time of an expansion; everywhere else it
// would cost far more than it saves. See macro_1.cpp for the rules of a unit.
#include "base/arena.cpp"
#include "base/fault.cpp"
#include "base/string.cpp"
#include "syntax/cursor.cpp"
#include "syntax/node.cpp"
#include "token/token_tree.cpp"
