// A loopback HTTP file server for the download tests. Paths choose the
// behaviour: /image (200, ranges honoured), /norange (ranges ignored),
// /break (the first response stops after 1000 bytes), /missing (404),
// /error (500), /toFile (302 to a file:// URL), /toImage (302 to /image),
// /trickle (the image a few bytes per interval, ranges honoured) and
// /trickleCut (the same, but every response ends at the middle of the image),
// and any path given to redirect(). Over TLS when given a certificate.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>

typedef struct ssl_ctx_st SSL_CTX;

class LoopbackFileServer {
public:
    explicit LoopbackFileServer(std::string body);
    // https: the certificate chain and its key, PEM files.
    LoopbackFileServer(std::string body, const std::string &certificateFile, const std::string &keyFile);
    ~LoopbackFileServer();
    std::string url(const std::string &path) const;
    int port() const { return port_; }
    // Requests that asked for a range, so far.
    int rangeRequests() const { return ranges_; }
    // Requests whose head was read, so far, and the target of the last one (path and query).
    int requests() const { return requests_; }
    std::string lastTarget() const;
    // When the head of the last request was read: seconds since the epoch.
    double lastRequestTime() const;
    // path answers 302 with this Location.
    void redirect(const std::string &path, const std::string &location);
    // A trickle sends this many bytes, then waits the interval.
    void setTrickle(size_t bytes, std::chrono::milliseconds interval);
    // A trickle that reaches offset waits there until releaseTrickle().
    void holdTrickleAt(size_t offset);
    void releaseTrickle();
    // The offset in the image that the last trickle has sent up to.
    size_t trickledTo() const { return trickledTo_; }

private:
    class Connection;
    void start();
    void serve();
    void answer(Connection &client);
    void trickle(Connection &client, size_t from, size_t end);
    bool holdsAt(size_t offset) const;

    std::string body_;
    SSL_CTX *tls_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> ranges_{0};
    std::atomic<int> requests_{0};
    std::atomic<int> breaks_{0};
    mutable std::mutex lock_;  // over the redirects and the last request
    std::map<std::string, std::string> redirects_;
    std::string lastTarget_;
    double lastRequestTime_ = 0;
    std::atomic<size_t> trickleBytes_{64};
    std::atomic<long> trickleMilliseconds_{100};
    std::atomic<size_t> holdAt_;
    std::atomic<size_t> trickledTo_{0};
    std::thread thread_;
};
