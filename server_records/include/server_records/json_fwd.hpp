#pragma once
// What a record's header needs of the JSON layer: the reader its read_json takes. The reader and
// writer themselves are in json.hpp, which only the files that read or write JSON include.

namespace zorv_server_api::json {

class Reader;

}  // namespace zorv_server_api::json
