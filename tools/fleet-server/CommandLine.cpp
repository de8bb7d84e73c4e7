/*
 * Turns the program's arguments into a CommandLine in one pass from left to right, and holds the
 * usage text. Each option either sets a field or takes the argument after it as its value. The
 * first argument that cannot be understood ends the pass with a message in error; fields set
 * before it keep their values, so a caller has to look at error before using the rest. An option
 * given twice keeps its last value.
 */
#include "fleet-server/CommandLine.h"

#include "fleet-server/ServerClock.h"

namespace fleet {

namespace {
// std::stoll stops at the first character that is not part of a number, so used is compared with
// the whole length: "80x" reads 80 with used 2 of 3 and is refused. Text without digits or beyond
// long long makes it throw, which also gives false. Use out only after true, since "80x" has
// already written to it.
bool toNumber(const std::string& text, long long& out) {
    try {
        std::size_t used = 0;
        out = std::stoll(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}
}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    // Set before the loop, so that --no-control can still turn it off.
    cl.server.control = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the loop does not read it again as an option. Whatever
        // follows is taken, even another option: "--port --http" tries "--http" as the port
        // number.
        const auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                cl.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--demo") {
            cl.demo = true;
        } else if (a == "--http") {
            cl.server.https = false;
        } else if (a == "--no-control") {
            cl.server.control = false;
        } else if (a == "--port") {
            if (!value(v)) break;
            // The range is checked on the long long, before the cast to int could cut a large
            // number down to a valid-looking one. Port 0 passes.
            if (!toNumber(v, n) || n < 0 || n > 65535) {
                cl.error = "--port needs a port number";
                break;
            }
            cl.server.port = static_cast<int>(n);
        } else if (a == "--host") {
            if (!value(v)) break;
            cl.server.host = v;
        } else if (a == "--data") {
            if (!value(v)) break;
            cl.server.storePath = v;
        } else if (a == "--demo-file") {
            if (!value(v)) break;
            cl.server.demoFile = v;
        } else if (a == "--cert-dir") {
            if (!value(v)) break;
            cl.server.certDir = v;
        } else if (a == "--generate-items") {
            if (!value(v)) break;
            if (!toNumber(v, n) || n < 1 || n > 1000000) {
                cl.error = "--generate-items needs a count from 1 to 1000000";
                break;
            }
            cl.generateItems = static_cast<std::size_t>(n);
        } else if (a == "--time") {
            if (!value(v)) break;
            // Parsed here just to check the form; the text itself is what gets stored.
            if (!parseWallTime(v)) {
                cl.error = "--time needs \"yyyy-MM-dd HH:mm:ss\"";
                break;
            }
            cl.time = v;
        } else if (a == "--threads") {
            if (!value(v)) break;
            if (!toNumber(v, n) || n < 1 || n > 256) {
                cl.error = "--threads needs a count from 1 to 256";
                break;
            }
            cl.server.threads = static_cast<int>(n);
        } else {
            cl.error = "unknown option " + a;
            break;
        }
    }
    return cl;
}

std::string usage() {
    return "Usage: fleet-server [options]\n"
           "  --demo               seed the demo fleet when the store is empty\n"
           "  --demo-file FILE     read the demo fleet from FILE (default: the one in the sources)\n"
           "  --port N             listen on port N (default: a free port)\n"
           "  --host ADDR          loopback address: 127.0.0.1 (default), ::1 or localhost\n"
           "  --http               plain HTTP instead of HTTPS\n"
           "  --data FILE          keep the store in the SQLite file FILE (default: in memory)\n"
           "  --cert-dir DIR       keep the test CA and server certificate in DIR\n"
           "  --generate-items N   add a large data set of N inspection item rows\n"
           "  --time TIME          start the server clock at \"yyyy-MM-dd HH:mm:ss\" and hold it there\n"
           "  --threads N          worker threads (default 16)\n"
           "  --no-control         do not serve the /control/ endpoints\n"
           "Prints its base address on the first line, then serves until interrupted.\n";
}

}  // namespace fleet
