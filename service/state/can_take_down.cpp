#include "state/can_take_down.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <sstream>

#include "base/service_log.h"
#include "base/whole_file.h"
#include "state/durable_file.h"

namespace {

constexpr const char *kHeading = "# pellion-service: CAN interfaces taken down to write their timing, as found\n";

// The fields of a timing, under `prefix` ("" nominal, "d" the data phase).
void put_timing(std::ostringstream &out, const std::string &prefix, const CanBitTiming &t)
{
    out << ' ' << prefix << "bitrate=" << t.bitrate << ' ' << prefix << "sp=" << t.sample_point << ' ' << prefix
        << "tq=" << t.tq << ' ' << prefix << "prop=" << t.prop_seg << ' ' << prefix << "ps1=" << t.phase_seg1 << ' '
        << prefix << "ps2=" << t.phase_seg2 << ' ' << prefix << "sjw=" << t.sjw << ' ' << prefix << "brp=" << t.brp;
}

bool take_timing(const std::map<std::string, uint64_t> &fields, const std::string &prefix, CanBitTiming &t)
{
    const std::pair<const char *, uint32_t *> parts[] = {
        {"bitrate", &t.bitrate}, {"sp", &t.sample_point}, {"tq", &t.tq},   {"prop", &t.prop_seg},
        {"ps1", &t.phase_seg1},  {"ps2", &t.phase_seg2},  {"sjw", &t.sjw}, {"brp", &t.brp}};
    for (const auto &[name, value] : parts) {
        const auto found = fields.find(prefix + name);
        if (found == fields.end() || found->second > UINT32_MAX)
            return false;
        *value = static_cast<uint32_t>(found->second);
    }
    return true;
}

std::optional<CanTakeDown> parse_line(std::string_view line)
{
    std::istringstream in{std::string(line)};
    CanTakeDown entry;
    if (!(in >> entry.ifname) || entry.ifname.size() >= 16)  // IFNAMSIZ
        return std::nullopt;
    std::map<std::string, uint64_t> fields;
    for (std::string token; in >> token;) {
        const size_t equals = token.find('=');
        if (equals == std::string::npos)
            return std::nullopt;
        uint64_t value = 0;
        const char *first = token.data() + equals + 1, *last = token.data() + token.size();
        const auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc{} || end != last || !fields.emplace(token.substr(0, equals), value).second)
            return std::nullopt;
    }
    const auto field = [&](const char *name) { return fields.find(name); };
    if (field("serial") == fields.end() || field("interface") == fields.end() || field("up") == fields.end() ||
        field("restart") == fields.end() || field("interface")->second > UINT16_MAX || field("up")->second > 1 ||
        field("restart")->second > UINT32_MAX || !take_timing(fields, "", entry.found.timing))
        return std::nullopt;
    entry.serial = field("serial")->second;
    entry.interface_ = static_cast<uint16_t>(field("interface")->second);
    entry.found_up = field("up")->second == 1;
    entry.found.restart_ms = static_cast<uint32_t>(field("restart")->second);
    if (field("dbitrate") != fields.end()) {
        CanBitTiming data;
        if (!take_timing(fields, "d", data))
            return std::nullopt;
        entry.found.data_timing = data;
    }
    return entry;
}

}  // namespace

std::string format_take_downs(const std::vector<CanTakeDown> &entries)
{
    std::ostringstream out;
    out << kHeading;
    for (const CanTakeDown &entry : entries) {
        out << entry.ifname << " serial=" << entry.serial << " interface=" << entry.interface_
            << " up=" << (entry.found_up ? 1 : 0) << " restart=" << entry.found.restart_ms;
        put_timing(out, "", entry.found.timing);
        if (entry.found.data_timing)
            put_timing(out, "d", *entry.found.data_timing);
        out << '\n';
    }
    return out.str();
}

std::vector<CanTakeDown> parse_take_downs(std::string_view text, std::vector<std::string> &problems)
{
    std::vector<CanTakeDown> entries;
    size_t number = 0;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        if (line.empty() || line.front() == '#')
            continue;
        if (const auto entry = parse_line(line))
            entries.push_back(*entry);
        else
            problems.push_back("line " + std::to_string(number) + " is no interface entry");
    }
    return entries;
}

CanTakeDownFile::CanTakeDownFile(std::string path) : path_(std::move(path)) {}

void CanTakeDownFile::load()
{
    std::string text;
    int error = 0;
    entries_.clear();
    if (!read_whole_file(path_, text, error)) {
        if (error != ENOENT)
            log_event("CAN take-down record " + path_ + " cannot be read: " + std::strerror(error));
        return;
    }
    std::vector<std::string> problems;
    entries_ = parse_take_downs(text, problems);
    for (const std::string &problem : problems)
        log_event("CAN take-down record " + path_ + ": " + problem + ", skipped");
}

const CanTakeDown *CanTakeDownFile::find(const std::string &ifname) const
{
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const CanTakeDown &e) { return e.ifname == ifname; });
    return found == entries_.end() ? nullptr : &*found;
}

bool CanTakeDownFile::write(const std::vector<CanTakeDown> &entries, std::string &problem)
{
    const DurableWrite outcome = write_file_durably(path_, format_take_downs(entries), format_take_downs(entries_));
    problem = outcome.problem;
    if (outcome.written)
        entries_ = entries;
    return outcome.written && outcome.problem.empty();
}

bool CanTakeDownFile::add(const CanTakeDown &entry, std::string &problem)
{
    std::vector<CanTakeDown> entries = entries_;
    std::erase_if(entries, [&](const CanTakeDown &e) { return e.ifname == entry.ifname; });
    entries.push_back(entry);
    return write(entries, problem);
}

void CanTakeDownFile::remove(const std::string &ifname)
{
    if (!find(ifname))
        return;
    std::vector<CanTakeDown> entries = entries_;
    std::erase_if(entries, [&](const CanTakeDown &e) { return e.ifname == ifname; });
    std::string problem;
    if (!write(entries, problem))
        log_event("CAN take-down record " + path_ + ": " + ifname + " cannot be struck off: " + problem);
}
