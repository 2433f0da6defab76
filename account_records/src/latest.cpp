#include "account_records/latest.hpp"

namespace zorv_server_api {

namespace {

constexpr auto kLatest = json::record<Latest>("Latest", json::required("version", &Latest::version));

}  // namespace

bool read_json(json::Reader& in, Latest& out) { return json::read_record(in, out, kLatest); }

}  // namespace zorv_server_api
