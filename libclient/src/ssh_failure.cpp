#include "ssh_failure.h"

#include <vector>

namespace {

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// The last line ssh wrote that says something, cut to a readable length.
std::string last_message_line(std::string_view text)
{
    std::string last;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '@')
            continue;  // blank lines and the frame of ssh's warning banners
        last = std::string(line);
    }
    constexpr size_t kLongest = 200;
    if (last.size() > kLongest)
        last = last.substr(0, kLongest) + "...";
    return last;
}

std::string with_ssh_words(const std::string &sentence, std::string_view stderr_text)
{
    const std::string said = last_message_line(stderr_text);
    return said.empty() ? sentence : sentence + " [" + said + "]";
}

} // namespace

std::string explain_ssh_open_failure(const protocol::SshAddress &address, const std::string &ssh_program,
                                     const SshOutcome &outcome)
{
    const std::string host = address.host;
    const std::string bench = address.display();
    const std::string_view err = outcome.stderr_text;
    if (!outcome.started)
        return "cannot run \"" + ssh_program + "\" to reach " + bench +
               ": install openssh-client, or set $PELLION_SSH to the ssh command";
    if (outcome.exit_code == 255 || outcome.exit_code < 0) {
        if (contains(err, "Could not resolve hostname") || contains(err, "Name or service not known"))
            return with_ssh_words("host " + host + " is not known: check the address (or the bench's entry in benches.toml)", err);
        if (contains(err, "IDENTIFICATION HAS CHANGED") || contains(err, "has changed and you have requested strict"))
            return with_ssh_words("the host key of " + host + " has changed since it was accepted: if the bench was "
                                  "reinstalled, remove the old key with ssh-keygen -R " + host +
                                  " and accept the new one with a plain ssh " + host + "; otherwise do not connect",
                                  err);
        if (contains(err, "Host key verification failed") || contains(err, "No ED25519 host key is known") ||
            contains(err, "host key is known"))
            return with_ssh_words("the host key of " + host + " is not known yet: run ssh " + host +
                                  " once, check the key and accept it",
                                  err);
        if (contains(err, "Permission denied") || contains(err, "Too many authentication failures"))
            return with_ssh_words(bench + " refused the login: put your public key in the bench's "
                                  "~/.ssh/authorized_keys, or load the key into ssh-agent (no password prompt is "
                                  "possible here)",
                                  err);
        if (contains(err, "Connection refused"))
            return with_ssh_words("nothing accepts SSH on " + bench + ": check the port and that sshd runs there", err);
        if (contains(err, "timed out") || contains(err, "No route to host") || contains(err, "Network is unreachable"))
            return with_ssh_words(host + " cannot be reached: check the network and the address", err);
        if (outcome.exit_code < 0)
            return with_ssh_words("ssh to " + bench + " ended before the bench answered; try again", err);
        return with_ssh_words("ssh to " + bench + " failed: see ssh's message, or try ssh " + host + " by hand", err);
    }
    if (outcome.exit_code == kBridgeNoServiceExit)
        return with_ssh_words("no pellion-service answers on " + bench +
                              ": start it there (systemctl --user start pellion-service)",
                              err);
    if (outcome.exit_code == 127 || contains(err, "command not found") || contains(err, "not found"))
        return with_ssh_words("pellion-service is not installed on " + bench +
                              " (or not on the remote shell's PATH): install it there",
                              err);
    if (contains(err, "dial-stdio"))
        return with_ssh_words("the pellion-service on " + bench +
                              " is too old to bridge (it has no --dial-stdio): update it there",
                              err);
    return with_ssh_words("the bridge on " + bench + " ended (exit " + std::to_string(outcome.exit_code) +
                              ") before the service answered",
                          err);
}

std::string explain_ssh_drop(const protocol::SshAddress &address, const SshOutcome &outcome)
{
    return with_ssh_words("the SSH connection to " + address.display() +
                              " ended during the call; the next call connects again",
                          outcome.stderr_text);
}
