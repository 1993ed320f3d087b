// What the proxy adds to a platform call: the median latency of api_request through its
// handler, beside a bare libcurl request to the same URL on a kept-alive handle, in one run
// against the stand-in over loopback.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "curl_handles.hpp"
#include "platform_proxy.hpp"
#include "support/standin_process.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double median_us;
  double p90_us;
};

// Runs `call` `rounds` times and sorts the durations; with 500 rounds the median is sample 250 and
// p90 sample 450.
Figures measure(int rounds, const std::function<void()>& call) {
  std::vector<double> samples;
  samples.reserve(rounds);
  for (int i = 0; i < rounds; ++i) {
    auto start = Clock::now();
    call();
    samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples[samples.size() * 9 / 10]};
}

// libcurl write callback: adds the chunk's bytes to the counter behind `total` and returns the
// full count, since returning less makes libcurl abort the transfer.
std::size_t count_bytes(char*, std::size_t size, std::size_t count, void* total) {
  *static_cast<std::size_t*>(total) += size * count;
  return size * count;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 500;
  gscope::test::standin_process standin({"--test-routes"});
  std::string base = standin.api_base();
  // The handler is given only the path; the base is set here in the environment, while the bare
  // handle gets base plus path.
  setenv("GSCOPE_API_BASE", base.c_str(), 1);
  const std::string path = "/__test/echo?status=200";
  const std::string url = base + path;

  gscope::json args = {{"method", "GET"}, {"path", path}, {"body", nullptr}, {"token", "bench-token"}};
  auto through_handler = [&] {
    // Any status other than 200 aborts the run, so failed calls never count as fast samples.
    if (gscope::api_request(args).at("status") != 200) std::abort();
  };

  // One easy handle is reused for every call, which lets libcurl keep its connection alive between
  // them.
  gscope::CurlEasy easy(curl_easy_init());
  gscope::CurlHeaderList headers;
  headers.append("Accept: application/json");
  headers.append("Authorization: Bearer bench-token");
  std::size_t received = 0;
  curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &count_bytes);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &received);
  auto bare_curl = [&] {
    received = 0;
    if (curl_easy_perform(easy.get()) != CURLE_OK || received == 0) std::abort();
  };

  // Warm both paths so that each measures a kept-alive connection.
  measure(20, through_handler);
  measure(20, bare_curl);
  Figures handler = measure(rounds, through_handler);
  Figures bare = measure(rounds, bare_curl);

  std::printf("api_request latency over loopback, %d requests each (GET %s)\n", rounds, path.c_str());
  std::printf("%-28s %12s %12s\n", "path", "median (us)", "p90 (us)");
  std::printf("%-28s %12.1f %12.1f\n", "api_request handler", handler.median_us, handler.p90_us);
  std::printf("%-28s %12.1f %12.1f\n", "bare libcurl, same URL", bare.median_us, bare.p90_us);
  std::printf("%-28s %12.1f\n", "handler overhead (median)", handler.median_us - bare.median_us);
  return 0;
}
