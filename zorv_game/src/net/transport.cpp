/*
 * Sends blocking HTTP requests through libcurl and gives back the status and body, or an error.
 * perform refuses a bad URL, sets up one easy handle, attaches it to the Share that all requests
 * of a Transport use, and collects the body through on_data. A reply with an error status still
 * comes back as Raw; only a refused or failed transfer becomes an error. The live link uses
 * refuse_url and header_value_ok as well, so both follow the same rules.
 */
#include "net/transport.hpp"

#include <algorithm>
#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif
#include <curl/curl.h>

#include <array>
#include <cctype>
#include <mutex>

namespace zorv_game::net::client {
namespace {

std::once_flag curl_ready;

// Once, on the thread that makes the first client (the main thread, before any worker or link
// thread). Never cleaned up: detached link threads may outlive main.
void init_curl() {
    std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What on_data gathers for one request. The easy handle is there so that the callback can ask for
// the announced length, and too_long tells perform why the transfer was cut.
struct Body {
    CURL* easy = nullptr;
    std::string bytes;
    bool too_long = false;
};

// libcurl calls this for each piece of the body. Returning anything but the size of the piece
// makes it end the transfer.
size_t on_data(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const size_t n = size * count;
    if (body->bytes.empty() && body->easy) {
        // One allocation for a body whose length the server announced.
        curl_off_t length = -1;
        if (curl_easy_getinfo(body->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
            static_cast<std::size_t>(length) <= kMaxBody) {
            body->bytes.reserve(static_cast<std::size_t>(length));
        }
    }
    // Checked on every piece, because the server may announce no length or a wrong one. A body of
    // exactly kMaxBody bytes still passes.
    if (body->bytes.size() + n > kMaxBody) {
        body->too_long = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    body->bytes.append(data, n);
    return n;
}

bool loopback_host(std::string host) {
    for (auto& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (host == "localhost" || host == "[::1]") return true;
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) != 1) return false;
    return (ntohl(address.s_addr) >> 24) == 127;
}

// libcurl does not copy the list, so this object has to live until the transfer is over. The text
// of each line is copied by the append.
struct Headers {
    curl_slist* list = nullptr;
    ~Headers() { curl_slist_free_all(list); }
    void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

}  // namespace

// Lets the requests of one Transport reuse name lookups, connections and TLS sessions. libcurl
// gets `this` for its lock callbacks, so a Share must not move; Transport keeps it behind a
// pointer.
struct Transport::Share {
    CURLSH* handle = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

    Share() {
        handle = curl_share_init();
        curl_share_setopt(handle, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data data, curl_lock_access, void* user) {
            static_cast<Share*>(user)->locks[data].lock();
        });
        curl_share_setopt(handle, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data data, void* user) {
            static_cast<Share*>(user)->locks[data].unlock();
        });
        curl_share_setopt(handle, CURLSHOPT_USERDATA, this);
        curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    // Runs while the mutexes still exist, since libcurl may lock during cleanup. No easy handle
    // may be attached by then, so a Transport must outlive its perform calls.
    ~Share() { curl_share_cleanup(handle); }
};

Transport::Transport(TransportSettings settings) : settings_(std::move(settings)) {
    // libcurl's global setup has to come before the first share handle is made.
    init_curl();
    share_ = std::make_unique<Share>();
}

// Defined here because the unique_ptr needs the complete Share type to destroy it.
Transport::~Transport() = default;

// Gives nothing when the URL may be used. Plain http passes only for a loopback host, which keeps
// tokens and passwords from crossing the network unencrypted.
std::optional<NetError> refuse_url(const std::string& url) {
    CURLU* parsed = curl_url();
    std::optional<NetError> refusal;
    // libcurl would guess "http" for a URL without a scheme; such a URL is not valid here.
    if (const CURLUcode bad = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0); bad != CURLUE_OK) {
        refusal = offline(curl_url_strerror(bad));
    } else {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK && std::string_view(scheme) == "http" &&
            !loopback_host(host)) {
            refusal = unexpected_answer("plain http is only allowed to this computer");
        }
        // libcurl allocated both strings. Either may still be null if its lookup failed, which
        // curl_free accepts.
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(parsed);
    return refusal;
}

// Refuses control characters other than tab, and byte 127. Bytes from 128 up and an empty text
// pass.
bool header_value_ok(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 32 && byte != '\t') || byte == 127;
    });
}

Result<Raw> Transport::perform(Verb verb, const std::string& url, const std::string* body,
                               const auth_api::Secret* token) const {
    if (auto refusal = refuse_url(url)) return std::unexpected(std::move(*refusal));
    CURL* easy = curl_easy_init();
    if (!easy) return std::unexpected(offline("the HTTP client could not start a request"));
    std::array<char, CURL_ERROR_SIZE> error{};
    Body received{easy, {}, false};
    Headers headers;

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_SHARE, share_->handle);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error.data());
    // Keeps libcurl from using signals for its timeouts, which would not suit a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // One limit from name lookup through the last byte of the body.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.timeout.count()));
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are never followed: a redirect would carry the authorization elsewhere, and a
    // 3xx reply is handled like any other status below 400.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_blob anchor{};
    if (settings_.trust_anchor) {
        anchor.data = const_cast<char*>(settings_.trust_anchor->data());
        anchor.len = settings_.trust_anchor->size();
        // libcurl takes its own copy, so the anchor's bytes need not outlive this call.
        anchor.flags = CURL_BLOB_COPY;
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &anchor);
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);

    switch (verb) {
        case Verb::Get: curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L); break;
        // CUSTOMREQUEST changes only the method word. For PUT and PATCH it is the POSTFIELDS
        // option below that makes libcurl send a body.
        case Verb::Delete: curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
        case Verb::Post: curl_easy_setopt(easy, CURLOPT_POST, 1L); break;
        case Verb::Put: curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT"); break;
        case Verb::Patch: curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PATCH"); break;
    }
    const bool sends_body = verb == Verb::Post || verb == Verb::Put || verb == Verb::Patch;
    if (sends_body) {
        // The size is given so that libcurl does not measure the body as a C string and stop at a
        // zero byte. The data is not copied, so the caller's string has to stay alive until the
        // transfer ends.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->size() : 0));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body ? body->data() : "");
    }
    // The token's text is read only here, to build its header.
    if (token) headers.add("authorization: Bearer " + token->reveal());
    if (sends_body && body) {
        headers.add("content-type: application/json");
    } else if (sends_body) {
        headers.add("Content-Type:");  // no form type for a bodiless POST
    }
    // A name with nothing after the colon removes that header. Otherwise libcurl may send "Expect:
    // 100-continue" with a larger body and wait for an answer first.
    headers.add("Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);

    const CURLcode code = curl_easy_perform(easy);
    Raw raw;
    // Has to be read before the cleanup below, which ends the life of the handle.
    if (code == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &raw.status);
    curl_easy_cleanup(easy);
    // Checked before `code`, because cutting the body short also makes the transfer fail, and the
    // general write error would hide the cause.
    if (received.too_long) return std::unexpected(offline("the reply body is over 10485760 bytes"));
    if (code != CURLE_OK) {
        // The buffer starts zeroed, so an empty first byte means that libcurl left no detail and
        // the general text for the code is used.
        std::string description = error[0] ? std::string(error.data()) : curl_easy_strerror(code);
        return std::unexpected(offline(std::move(description)));
    }
    raw.bytes = std::move(received.bytes);
    return raw;
}

}  // namespace zorv_game::net::client
