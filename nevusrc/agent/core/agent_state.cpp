// The agent's process state and its peer checks.
#include "agent_state.h"

#include <cstring>
#include <string_view>

nevu_cmdline nevu_cmd{};
dc_cmdline dc_cmd{};
rta_cmdline rta_cmd{};
AgentState agent{};

void agent_state_reset() { agent = AgentState{}; }

int validateConsole(const char *peer, const char *list) {
    if (!peer || !list) return 0;
    const std::string_view all(list);
    if (all == "0.0.0.0") return 1;
    const std::string_view who(peer);
    for (std::size_t at = 0; at <= all.size();) {
        std::size_t end = all.find(',', at);
        if (end == std::string_view::npos) end = all.size();
        if (all.substr(at, end - at) == who) return 1;
        at = end + 1;
    }
    return 0;
}

namespace {

// A list nobody wrote (the built-in default) or an empty one admits the
// loopback address only; what an administrator wrote is taken as it stands.
bool state_admits(const char *peer, const char *list, int given) {
    if (!given || !list[0]) return std::strcmp(peer, "127.0.0.1") == 0;
    return validateConsole(peer, list) == 1;
}

}  // namespace

bool agent_peer_registered(const char *peer) {
    return state_admits(peer, nevu_cmd.nevuserver, nevu_cmd.nevuserver_given);
}

bool agent_peer_settings(const char *peer) {
    return state_admits(peer, nevu_cmd.settings_server, nevu_cmd.settings_server_given);
}
