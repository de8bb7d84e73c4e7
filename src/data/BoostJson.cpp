// Boost.JSON is used header-only: its implementation is compiled here, once for the whole
// app. Everywhere else include <boost/json.hpp> (never src.hpp, which would define it twice).
#include <boost/json/src.hpp>
