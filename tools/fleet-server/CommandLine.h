#pragma once
#include "fleet-server/FleetServer.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace fleet {

// The standalone program's options (see usage()).
struct CommandLine {
    ServerOptions server;
    bool demo = false;
    std::optional<std::size_t> generateItems;
    std::optional<std::string> time;  // the server clock's start, fixed
    bool help = false;
    std::string error;  // non-empty when the arguments were not understood
};

CommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usage();

}  // namespace fleet
