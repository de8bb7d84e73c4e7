// Boost.JSON is used header-only: its implementation is compiled here, in the lowest library
// that reads JSON (the view templates), once for the whole program; the app and the tests get it
// by linking platform. Everywhere else include <boost/json.hpp> (never src.hpp, which would
// define it twice).
#include <boost/json/src.hpp>
