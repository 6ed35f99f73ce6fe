// What the tools, the fuzz support and the tests run the macro's entries
// with: the compiler's part in a call (tools/compiler.h).
#include "tools/compiler.cpp"
