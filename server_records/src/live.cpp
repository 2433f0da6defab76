/*
 * Converts LiveEvent to and from JSON through a single field table, kEvent, which the writer and
 * the reader share so that both agree on the keys and on which fields may be absent.
 */
#include "server_records/live.hpp"

#include "server_records/json.hpp"

namespace zorv_server_api {

namespace {

using namespace json;

// An event may carry type alone, since the other entries are all optional.
constexpr auto kEvent = record<LiveEvent>("LiveEvent",
    optional("command", &LiveEvent::command),
    optional("lobby", &LiveEvent::lobby),
    optional("match", &LiveEvent::match),
    optional("nonce", &LiveEvent::nonce),
    optional("search", &LiveEvent::search),
    optional("state", &LiveEvent::state),
    required("type", &LiveEvent::type),
    optional("version", &LiveEvent::version));

}  // namespace

void LiveEvent::serialize(std::string& out) const { write_record(out, *this, kEvent); }

bool read_json(Reader& in, LiveEvent& out) { return read_record(in, out, kEvent); }

std::expected<LiveEvent, std::string> read_live_event_json(std::string_view text) { return json::read<LiveEvent>(text); }

}  // namespace zorv_server_api
