#include "server/request_handler.h"

#include <cstring>

#include "protocol/operation.h"

using protocol::Operation;
using protocol::Reply;
using protocol::Request;
using protocol::ResultKind;

namespace {

// The request fields of `op`: a request that names a device has the
// numbering find the backend that holds it.
uint8_t request_fields(Operation op)
{
    // An operation without a layout gives 0, so no device is looked up and the switch ends in its
    // default case.
    const auto layout = protocol::layout_of(static_cast<uint8_t>(op));
    return layout ? layout->request_fields : 0;
}

// Calls `call` of the backend with what the operation's layout gives it, in
// the order every call takes them: the device, the interface when the
// request names one, then the value a set carries or the result a read fills,
// then, for a set, the change it describes.
template <uint8_t Fields, ResultKind Result, bool Set, typename Call>
Outcome dispatch(DeviceBackend &backend, Call call, uint16_t d, const Request &request, Reply &reply,
                 AppliedChange &applied)
{
    const auto with = [&](auto &&...rest) -> Outcome {
        if constexpr ((Fields & protocol::field_interface) != 0)
            return (backend.*call)(d, request.interface_, rest...);
        else
            return (backend.*call)(d, rest...);
    };
    if constexpr (Set) {
        if constexpr ((Fields & protocol::field_mode) != 0)
            return with(request.mode, applied);
        else if constexpr ((Fields & protocol::field_text) != 0)
            return with(request.text, applied);
        else if constexpr ((Fields & protocol::field_plca_settings) != 0)
            return with(request.plca, applied);
        else
            return with(request.can, applied);
    } else if constexpr (Result == ResultKind::none) {
        return with();
    } else if constexpr (Result == ResultKind::u16) {
        return with(reply.value16);
    } else if constexpr (Result == ResultKind::u64) {
        return with(reply.value64);
    } else if constexpr (Result == ResultKind::text) {
        return with(reply.text);
    } else if constexpr (Result == ResultKind::interface_status) {
        Ttw_interface_status status{};
        Outcome outcome = with(status);
        std::memcpy(reply.interface_status.data(), &status, sizeof status);
        return outcome;
    } else if constexpr (Result == ResultKind::can_settings) {
        return with(reply.can_settings);
    } else if constexpr (Result == ResultKind::eth_diagnostics) {
        return with(reply.eth_diagnostics);
    } else if constexpr (Result == ResultKind::cable_test) {
        return with(reply.cable_test);
    } else if constexpr (Result == ResultKind::plca) {
        return with(reply.plca);
    } else {
        return with(reply.can_bus_state);
    }
}

} // namespace

protocol::Reply handle_request(DeviceNumbering &devices, const protocol::Request &request,
                               std::optional<AppliedChange> &change)
{
    AppliedChange applied;
    Reply reply;
    reply.op = request.op;
    DeviceBackend *backend = nullptr;
    uint16_t d = 0;
    const uint8_t fields = request_fields(request.op);
    if (fields & protocol::field_device) {
        const Ttw_status found = (fields & protocol::field_interface)
                                     ? devices.locate_interface(request.device, backend, d)
                                     : devices.locate(request.device, backend, d);
        if (found != TW_STATUS_SUCCESS)
            return reply_of(request.op, found);
    }
    Outcome outcome;
    using namespace protocol;  // the table's field names
    switch (request.op) {
// Each operation goes where the operation table says.
#define ANSWER_BY_backend(name, fields, result, set, call)                                                      \
    case Operation::name:                                                                                       \
        outcome = dispatch<(fields), ResultKind::result, set>(*backend, &DeviceBackend::call, d, request, reply, \
                                                              applied);                                         \
        break;
#define ANSWER_BY_numbering(name, fields, result, set, call) \
    case Operation::name: outcome = devices.call(reply.value16); break;
#define ANSWER_BY_session(name, fields, result, set, call)  // the session answers it before it comes here
#define ANSWER(name, code, version, fields, result, set, by, call) ANSWER_BY_##by(name, fields, result, set, call)
        PROTOCOL_OPERATIONS(ANSWER)
#undef ANSWER
#undef ANSWER_BY_session
#undef ANSWER_BY_numbering
#undef ANSWER_BY_backend
    default: outcome = TW_STATUS_NOT_IMPLEMENTED; break;  // a newer client's operation
    }
    // A failed reply carries no half-filled result.
    if (outcome.failed())
        return reply_of(request.op, outcome);
    if (protocol::is_set(request.op))
        change = std::move(applied);
    return reply;
}

protocol::Reply reply_of(Operation op, const Outcome &outcome)
{
    Reply reply;
    reply.op = op;
    reply.status = outcome.status;
    if (outcome.failed())
        reply.reason = outcome.reason.substr(0, protocol::kMaxTextSize);
    return reply;
}
