#include "service_hint.h"

#include <algorithm>

#include "text_table.h"

std::string unreachable_explanation(Ttw_status status, const std::vector<SocketLook> &candidates)
{
    std::vector<TableRow> tried;
    for (const SocketLook &candidate : candidates) {
        const std::string seen = !candidate.closed_to_group.empty()
                                     ? "(there, for group " + candidate.closed_to_group + " only)"
                                 : candidate.socket_there ? "(a socket is there)"
                                                          : "(no socket there)";
        tried.push_back({"    " + candidate.path, seen});
        if (candidate.socket_there && candidate.closed_to_group.empty())
            break;
    }
    std::string out = tried.size() == 1 ? "  socket tried:\n" : "  sockets tried, in order:\n";
    out += render_table(tried);
    const auto closed = std::find_if(candidates.begin(), candidates.end(),
                                     [](const SocketLook &look) { return !look.closed_to_group.empty(); });
    if (closed != candidates.end()) {
        const std::string &group = closed->closed_to_group;
        out += "  a pellion-service runs at " + closed->path + " for the members of group " + group +
               ", and you are not one of them\n";
        out += "  (your groups, as id -nG shows them: " +
               (closed->your_groups.empty() ? std::string("none") : closed->your_groups) + ")\n";
        out += "  to join it: sudo usermod -aG " + group + " \"$USER\", then log in again\n";
        return out;
    }
    if (status != TW_STATUS_UNABLE_TO_CONNECT)
        return out;
    out += "  no pellion-service answers; start one with\n";
    out += render_table({{"    make run", "(in the source tree)"},
                         {"    systemctl --user start pellion-service", "(installed package)"},
                         {"    pellion-service &", "(by hand; see pellion-service --help)"}});
    return out;
}
