// A loopback exchange through our client against a bare libcurl loop with one reused handle, both on
// the same keep-alive server and with the same request; thread-CPU ratios of the client thread.
#include "bench/support/Targets.h"
#include "platform/http/HttpClient.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

/// Answers every request on every connection with the cloud API's usual answer, keeping connections
/// open: plain sockets on their own threads, so the server costs the client thread nothing.
class KeepAliveServer {
public:
    KeepAliveServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 16);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptAll(); });
    }
    ~KeepAliveServer() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        acceptor_.join();
        for (std::thread& t : connections_)
            t.detach();
    }
    int port() const { return port_; }

private:
    void acceptAll() {
        for (;;) {
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0)
                return;
            const int one = 1;
            setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            connections_.emplace_back([connection] { serve(connection); });
        }
    }

    static void serve(int connection) {
        static const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                          "Content-Length: 26\r\n\r\n{\"result\":1,\"status\":\"ok\"}";
        std::string buffer;
        char chunk[65536];
        for (;;) {
            const size_t headerEnd = buffer.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                const size_t lengthAt = buffer.find("Content-Length: ");
                const size_t bodyLength = lengthAt < headerEnd ? std::stoul(buffer.substr(lengthAt + 16)) : 0;
                if (buffer.size() >= headerEnd + 4 + bodyLength) {
                    buffer.erase(0, headerEnd + 4 + bodyLength);
                    if (write(connection, answer.data(), answer.size()) < 0)
                        break;
                    continue;
                }
            }
            const ssize_t n = read(connection, chunk, sizeof chunk);
            if (n <= 0)
                break;
            buffer.append(chunk, static_cast<size_t>(n));
        }
        close(connection);
    }

    int listener_;
    int port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> connections_;
};

KeepAliveServer& server() {
    static KeepAliveServer instance;
    return instance;
}

std::string url() {
    return "http://127.0.0.1:" + std::to_string(server().port()) + "/v1/recebimento";
}

QByteArray body(int bytes) {
    QByteArray text = "{\r\n  \"recebimento\":\"";
    text += QByteArray(bytes - text.size() - 4, 'x');
    return text + "\"\r\n}";
}

/// Thread CPU per request of each repetition of each benchmark, by name, for the ratios printed at the end.
std::map<std::string, std::vector<double>>& cpuPerRequest() {
    static std::map<std::string, std::vector<double>> all;
    return all;
}

template <typename Exchange>
void measure(benchmark::State& state, const std::string& name, Exchange exchange) {
    exchange(); // connects: the loops compare kept-alive exchanges
    const double before = korva::bench::threadCpuMs();
    for (auto _ : state)
        exchange();
    cpuPerRequest()[name].push_back((korva::bench::threadCpuMs() - before) / double(state.iterations()));
}

/// The median repetition: the other developers' load comes and goes, and one slow stretch should not
/// decide the ratio.
double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

/// Both clients alike: a fixed number of requests per repetition, repetitions interleaved at random.
void configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(1024)->Arg(40 * 1024)->Iterations(1000)->Repetitions(9)->Unit(benchmark::kMicrosecond);
}

void BM_BareLibcurl(benchmark::State& state) {
    const QByteArray payload = body(static_cast<int>(state.range(0)));
    CURL* handle = curl_easy_init();
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L); // as our client: no signal handlers set per request
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Authorization: Basic a29ydmE6czNncjNkMCE=");
    headers = curl_slist_append(headers, "Expect:");
    std::string answer;
    const std::string address = url();
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "PUT");
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, payload.constData());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
    curl_easy_setopt(
        handle, CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t count, void* out) {
            static_cast<std::string*>(out)->append(data, count);
            return count;
        });
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
    measure(state, "bare" + std::to_string(state.range(0)), [&] {
        answer.clear();
        if (curl_easy_perform(handle) != CURLE_OK)
            state.SkipWithError("libcurl failed");
    });
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
}
BENCHMARK(BM_BareLibcurl)->Apply(configure);

void BM_KorvaClient(benchmark::State& state) {
    const QByteArray payload = body(static_cast<int>(state.range(0)));
    korva::http::Client client;
    const QUrl address(QString::fromStdString(url()));
    measure(state, "korva" + std::to_string(state.range(0)), [&] {
        client.clearRequest();
        client.setContentType("application/json");
        client.setBasicAuthentication("korva", "s3gr3d0!");
        benchmark::DoNotOptimize(client.put(address, payload));
    });
}
BENCHMARK(BM_KorvaClient)->Apply(configure);

} // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Repetitions of both clients interleaved, unless the caller's own flag (later, so it wins) says not.
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* size : {"1024", "40960"}) {
        const auto bare = cpuPerRequest().find(std::string("bare") + size);
        const auto ours = cpuPerRequest().find(std::string("korva") + size);
        if (bare == cpuPerRequest().end() || ours == cpuPerRequest().end())
            continue;
        korva::bench::reportTarget(std::string("http.exchange-") + (size[0] == '1' ? "1k" : "40k") +
                                       ".cpu-ratio",
                                   median(ours->second) / median(bare->second), "<=1.5");
    }
    korva::bench::printTargets();
}
