#include "ssh_command.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

std::string quoted_for_shell(const std::string &word)
{
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace

std::vector<std::string> ssh_command_words(const char *pellion_ssh)
{
    std::vector<std::string> words;
    if (pellion_ssh) {
        std::istringstream in(pellion_ssh);
        for (std::string word; in >> word;)
            words.push_back(word);
    }
    if (words.empty())
        words.push_back("ssh");
    return words;
}

std::string remote_bridge_command(const protocol::SshAddress &address)
{
    std::vector<std::string> words{"pellion-service", "--dial-stdio"};
    if (!address.socket_path.empty()) {
        words.push_back("--socket");
        words.push_back(address.socket_path);
    }
    std::string out;
    for (const std::string &word : words)
        out += (out.empty() ? "" : " ") + quoted_for_shell(word);
    return out;
}

std::vector<std::string> ssh_command_line(const std::vector<std::string> &ssh_words, const std::string &control_folder,
                                          const protocol::SshAddress &address)
{
    std::vector<std::string> line = ssh_words;
    const auto option = [&](const std::string &text) {
        line.push_back("-o");
        line.push_back(text);
    };
    // No terminal, no X11 or agent forwarding, no other forwardings: a pipe only.
    line.insert(line.end(), {"-T", "-x", "-a"});
    option("BatchMode=yes");
    option("ClearAllForwardings=yes");
    option("ConnectTimeout=5");
    option("ServerAliveInterval=15");
    if (control_folder.empty()) {
        option("ControlMaster=no");
    } else {
        option("ControlMaster=auto");
        option("ControlPath=" + control_folder + "/%C");
        option("ControlPersist=" + std::to_string(kSharedConnectionSeconds));
    }
    if (!address.user.empty()) {
        line.push_back("-l");
        line.push_back(address.user);
    }
    if (address.port != 0) {
        line.push_back("-p");
        line.push_back(std::to_string(address.port));
    }
    line.push_back("--");
    line.push_back(address.host);
    line.push_back(remote_bridge_command(address));
    return line;
}

bool usable_control_folder(const std::string &folder)
{
    // ssh makes "<ControlPath>.<16 random characters>" first; %C is 40 characters.
    constexpr size_t kSocketNameRoom = 1 + 40 + 17;
    return !folder.empty() && folder.front() == '/' && folder.size() + kSocketNameRoom < 108 &&
           std::all_of(folder.begin(), folder.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '_' || c == '-';
           });
}
