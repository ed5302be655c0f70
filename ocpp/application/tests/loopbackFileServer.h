// A loopback HTTP file server for the download tests. Paths choose the
// behaviour: /image (200, ranges honoured), /norange (ranges ignored),
// /break (the first response stops after 1000 bytes), /missing (404),
// /error (500), /toFile (302 to a file:// URL), /toImage (302 to /image).
#pragma once

#include <atomic>
#include <string>
#include <thread>

class LoopbackFileServer {
public:
    explicit LoopbackFileServer(std::string body);
    ~LoopbackFileServer();
    std::string url(const std::string &path) const;
    // Requests that asked for a range, so far.
    int rangeRequests() const { return ranges_; }

private:
    void serve();
    void answer(int client);

    std::string body_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> ranges_{0};
    std::atomic<int> breaks_{0};
    std::thread thread_;
};
