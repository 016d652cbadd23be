#include "protocol/operation.h"

namespace protocol {

namespace {

struct OperationEntry {
    Operation op;
    std::string_view name;
    uint16_t version;
    OperationLayout layout;
    bool set;
};

constexpr OperationEntry kOperations[] = {
#define PROTOCOL_OPERATION_ENTRY(name, code, version, fields, result, set, ...) \
    {Operation::name, "tw_" #name, version, {fields, ResultKind::result}, set},
    PROTOCOL_OPERATIONS(PROTOCOL_OPERATION_ENTRY)
#undef PROTOCOL_OPERATION_ENTRY
};

const OperationEntry *entry_of(uint8_t code)
{
    for (const OperationEntry &entry : kOperations)
        if (static_cast<uint8_t>(entry.op) == code)
            return &entry;
    return nullptr;
}

} // namespace

std::optional<OperationLayout> layout_of(uint8_t code)
{
    const OperationEntry *entry = entry_of(code);
    return entry ? std::optional(entry->layout) : std::nullopt;
}

std::string_view operation_name(Operation op)
{
    const OperationEntry *entry = entry_of(static_cast<uint8_t>(op));
    return entry ? entry->name : "unknown operation";
}

uint16_t operation_version(Operation op)
{
    // An operation this side does not know is a newer one.
    const OperationEntry *entry = entry_of(static_cast<uint8_t>(op));
    return entry ? entry->version : UINT16_MAX;
}

bool is_set(Operation op)
{
    const OperationEntry *entry = entry_of(static_cast<uint8_t>(op));
    return entry && entry->set;
}

} // namespace protocol
