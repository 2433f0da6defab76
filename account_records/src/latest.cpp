/*
 * Reads a Latest record from JSON text and returns an error message instead when the text does not
 * fit or version is absent.
 */
#include "account_records/latest.hpp"

#include "server_records/json.hpp"

namespace zorv_server_api {

namespace {

constexpr auto kLatest = json::record<Latest>("Latest", json::required("version", &Latest::version));

}  // namespace

bool read_json(json::Reader& in, Latest& out) { return json::read_record(in, out, kLatest); }

std::expected<Latest, std::string> read_latest_json(std::string_view text) { return json::read<Latest>(text); }

}  // namespace zorv_server_api
