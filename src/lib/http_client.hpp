// The process's HTTP client for platform calls: one pool of kept-alive connections shared by
// every request, a time limit on each whole exchange, and plain results instead of exceptions.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gscope {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string method;               // sent as given, e.g. "GET"
  std::string url;                  // sent as given: nothing is inserted or encoded
  std::vector<HttpHeader> headers;  // sent in this order; an own Accept replaces */*
  std::optional<std::string> body;  // sent byte for byte when present
};

struct HttpResponse {
  long status = 0;
  std::vector<HttpHeader> headers;  // of the final response head, in received order, raw bytes
  std::string body;

  // The first header of that name (names compare ignoring ASCII case).
  std::optional<std::string_view> header(std::string_view name) const;
};

enum class HttpFailureKind {
  UnusableUrl,  // the URL cannot be sent at all (empty, no scheme, not http/https)
  BeforeHead,   // nothing usable arrived: connect, send, time-out before the response head
  ReadingBody,  // the head arrived but the body did not arrive whole
};

struct HttpFailure {
  HttpFailureKind kind;
  std::string description;  // the wording the page relies on, see http_client.cpp
};

using HttpResult = std::variant<HttpResponse, HttpFailure>;

struct HttpClientSettings {
  std::chrono::milliseconds time_limit;  // for the whole exchange, head and body included
  std::size_t idle_connections_per_host;
};

// Safe to use from any number of threads at once.
class HttpClient {
 public:
  explicit HttpClient(HttpClientSettings settings);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // `time_limit`, when given, replaces the client's own for this exchange (model answers
  // take minutes where platform calls take seconds).
  HttpResult send(const HttpRequest& request, std::optional<std::chrono::milliseconds> time_limit = std::nullopt);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The one client of the platform proxy: 20 seconds per exchange, at most 8 idle connections
// kept per host. Built by the first caller; lives until the process ends.
HttpClient& shared_http_client();

}  // namespace gscope
