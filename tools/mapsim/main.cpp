// mapsim [--port N] [--host H]
//
// Runs the map service simulator until SIGINT or SIGTERM, for trying reviv by
// hand: put the printed host:port into db/service.ini as the service host.
// Faults and the request log are driven over HTTP:
//   /_sim/fault?kind=delay|http500|httpstatus|redirect|malformed|utf8|status&count=N&path=/prefix
//              &delay=ms&redirects=n&status=s&http=code&message=text&msg=1&bytes=...
//   /_sim/requests[?path=/prefix]   the recorded requests as JSON
//   /_sim/reset                     forget faults and recorded requests

#include "MapSim.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>

namespace {
void usage()
{
    std::fprintf(stderr, "usage: mapsim [--port N] [--host H]   (default 127.0.0.1:18080)\n");
}
} // namespace

int main(int argc, char** argv)
{
    int port = 18080;
    std::string host = "127.0.0.1";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--port" || arg == "-p") && i + 1 < argc) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || v < 0 || v > 65535) {
                usage();
                return 2;
            }
            port = int(v);
        } else if ((arg == "--host" || arg == "-h") && i + 1 < argc) {
            host = argv[++i];
        } else {
            usage();
            return arg == "--help" ? 0 : 2;
        }
    }

    // Block the stop signals in every thread (the server's threads inherit the
    // mask) and wait for them here.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    mapsim::Server server;
    if (!server.start(port, host)) {
        std::fprintf(stderr, "mapsim: cannot listen on %s:%d\n", host.c_str(), port);
        return 1;
    }
    std::printf("mapsim listening on %s:%d\n", host.c_str(), server.port());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    std::printf("mapsim stopped (%s)\n", received == SIGINT ? "SIGINT" : "SIGTERM");
    return 0;
}
