// The standalone stand-in fleet server for the demo and for manual testing.
#include "fleet-server/CommandLine.h"
#include "fleet-server/DemoData.h"
#include "fleet-server/FleetServer.h"

#include <csignal>
#include <iostream>
#include <optional>

int main(int argc, char** argv) {
    const fleet::CommandLine cl = fleet::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (cl.help) {
        std::cout << fleet::usage();
        return 0;
    }
    if (!cl.error.empty()) {
        std::cerr << "fleet-server: " << cl.error << "\n" << fleet::usage();
        return 2;
    }

    // Block the stop signals before any thread starts, so that only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        // Read before anything starts, so that a damaged file stops the program at once.
        std::optional<fleet::DemoFleet> demo;
        if (cl.demo || cl.generateItems) demo = fleet::DemoFleet::load(cl.server.demoFile);
        fleet::FleetServer server(cl.server);
        if (cl.time) server.clock().set(*cl.time);
        if (cl.demo && server.model().rowCount("vehicle") == 0) demo->seed(server.model());
        if (cl.generateItems) demo->addLargeDataSet(server.model(), {*cl.generateItems, 20, 1});
        server.start();
        std::cout << server.baseUrl() << std::endl;
        if (cl.server.https) std::cout << "CA certificate: " << server.caCertPath().string() << std::endl;
        if (cl.server.control) std::cout << "Control: " << server.baseUrl() << "/control/status" << std::endl;
        if (cl.demo) {
            std::cout << "Demo accounts:" << std::endl;
            for (const auto& a : demo->accounts())
                std::cout << "  " << a.account << " / " << a.password << "  (" << a.note << ")" << std::endl;
        }
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    } catch (const std::exception& ex) {
        std::cerr << "fleet-server: " << ex.what() << std::endl;
        return 1;
    }
    return 0;
}
