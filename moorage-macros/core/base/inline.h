// MOORAGE_INLINE: a function inlined even in an unoptimised build.
//
// The core compiles in every user's cold build, so it is built without
// optimisation by default. Then every call to a one-line accessor (a size,
// an index, a check) stays a call, and in the loops over tokens those calls
// are most of what an expansion costs. Forcing the few accessors inline
// takes that cost away and costs the compiler nothing: it would otherwise
// emit them out of line in every unit.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define MOORAGE_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#define MOORAGE_INLINE __forceinline
#else
#define MOORAGE_INLINE inline
#endif
