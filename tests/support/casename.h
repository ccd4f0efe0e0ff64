// A parameterised case prints as its name: ctest lists each test under words, the same on every
// run, rather than under the bytes (and heap addresses) of the case.
#pragma once

#include <ostream>
#include <string_view>

namespace tavimo::test {

template <class Case>
requires requires(const Case& c)
{
    std::string_view(c.name);
}
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace tavimo::test
