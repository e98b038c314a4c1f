// Interim: the standard channels only; file binding follows.
#include "runtime/channel.hpp"

#include <cstdio>

namespace orvika {
namespace {

bool no_line(LinePort&, std::string_view&, const Place&) { return false; }
void drop_line(LinePort&, std::string_view, const Place&) {}

LinePort ports[] = {{0, &no_line, &drop_line}, {2, &no_line, &drop_line}, {5, &no_line, &drop_line},
                    {6, &no_line, &drop_line}, {9, &no_line, &drop_line}};

}  // namespace

void start_run() {}

LinePort& channel_port(std::int32_t number) {
    for (LinePort& port : ports) {
        if (port.channel == number) return port;
    }
    return ports[0];
}

void connect_channel(std::int32_t, const Text80&, const Place&) {}

void close_all_channels() { std::fflush(nullptr); }

}  // namespace orvika
