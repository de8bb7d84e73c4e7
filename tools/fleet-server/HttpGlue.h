#pragma once
// The cpp-httplib pieces shared by the server and its control endpoint. The Debian library
// is built with OpenSSL, zlib and Brotli support; the header must see the same switches.
#include <httplib.h>

namespace fleet {

class FleetServer;

// The /control/ endpoints of the standalone program (see README.md).
void registerControlEndpoints(httplib::Server& http, FleetServer& server);

}  // namespace fleet
