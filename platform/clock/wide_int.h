#pragma once
// The one integer wider than 64 bits: a time in nanoseconds or cycles times a rate overflows 64
// bits within hours, and a long double would round. GCC and clang have __int128 and ISO C++
// does not, so this is the build's one exception to -Wpedantic.

namespace kalbosh {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
using WideInt = __int128;
#pragma GCC diagnostic pop

}  // namespace kalbosh
