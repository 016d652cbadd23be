/*
 * Turns the looked-at socket paths and the failure status into help text, using render_table for
 * both the path list and the start commands.
 */
#include "service_hint.h"

#include "text_table.h"

std::string unreachable_explanation(Ttw_status status, const std::vector<SocketLook> &candidates)
{
    std::vector<TableRow> tried;
    for (const SocketLook &candidate : candidates) {
        tried.push_back({"    " + candidate.path,
                         candidate.socket_there ? "(a socket is there)" : "(no socket there)"});
        // The row is already pushed, so the path holding a socket is the last one listed: with a
        // socket at the second of three paths, two rows appear.
        if (candidate.socket_there)
            break;
    }
    std::string out = tried.size() == 1 ? "  socket tried:\n" : "  sockets tried, in order:\n";
    out += render_table(tried);
    // Any other status ends here, without the advice on starting a service.
    if (status != TW_STATUS_UNABLE_TO_CONNECT)
        return out;
    out += "  no pellion-service answers; start one with\n";
    out += render_table({{"    make run", "(in the source tree)"},
                         {"    systemctl --user start pellion-service", "(installed package)"},
                         {"    pellion-service &", "(by hand; see pellion-service --help)"}});
    return out;
}
