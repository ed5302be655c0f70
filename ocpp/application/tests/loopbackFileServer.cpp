#include "loopbackFileServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

const size_t noHold = static_cast<size_t>(-1);

std::string head(int code, const char *reason, size_t length, const std::string &extra = "")
{
    return "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\nContent-Length: " + std::to_string(length) +
           "\r\nConnection: close\r\n" + extra + "\r\n";
}

// The head of the image from byte from on: 200 for all of it, 206 for the rest.
std::string imageHead(size_t from, size_t size)
{
    if (from == 0)
        return head(200, "OK", size);
    return head(206, "Partial Content", size - from,
                "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(size - 1) + "/" +
                    std::to_string(size) + "\r\n");
}

}  // namespace

// One accepted client, plain or TLS.
class LoopbackFileServer::Connection {
public:
    Connection(int fd, SSL_CTX *tls) : fd_(fd)
    {
        // A client that stops reading or writing never holds the server for long.
        timeval wait = {10, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        if (tls) {
            ssl_ = SSL_new(tls);
            SSL_set_fd(ssl_, fd);
            ok_ = SSL_accept(ssl_) == 1;
        }
    }
    ~Connection()
    {
        if (ssl_) {
            if (ok_)
                SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
        close(fd_);
    }
    bool ok() const { return ok_; }
    long receive(char *data, size_t size)
    {
        return ssl_ ? SSL_read(ssl_, data, static_cast<int>(size)) : recv(fd_, data, size, 0);
    }
    bool send(const char *data, size_t size)
    {
        size_t sent = 0;
        while (sent < size) {
            size_t piece = std::min<size_t>(size - sent, 1 << 20);
            long n = ssl_ ? SSL_write(ssl_, data + sent, static_cast<int>(piece))
                          : ::send(fd_, data + sent, piece, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    bool send(const std::string &text) { return send(text.data(), text.size()); }

private:
    int fd_;
    SSL *ssl_ = nullptr;
    bool ok_ = true;
};

LoopbackFileServer::LoopbackFileServer(std::string body) : body_(std::move(body)), holdAt_(noHold)
{
    start();
}

LoopbackFileServer::LoopbackFileServer(std::string body, const std::string &certificateFile,
                                       const std::string &keyFile)
    : body_(std::move(body)), holdAt_(noHold)
{
    tls_ = SSL_CTX_new(TLS_server_method());
    if (!tls_ || SSL_CTX_use_certificate_chain_file(tls_, certificateFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls_, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(tls_);
        throw std::runtime_error("loopback file server: cannot load " + certificateFile + " and " + keyFile);
    }
    start();
}

LoopbackFileServer::~LoopbackFileServer()
{
    stop_ = true;
    thread_.join();
    close(listener_);
    SSL_CTX_free(tls_);
}

void LoopbackFileServer::start()
{
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address);
    listen(listener_, 8);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

std::string LoopbackFileServer::url(const std::string &path) const
{
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackFileServer::redirect(const std::string &path, const std::string &location)
{
    std::lock_guard<std::mutex> hold(lock_);
    redirects_[path] = location;
}

std::string LoopbackFileServer::lastTarget() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return lastTarget_;
}

double LoopbackFileServer::lastRequestTime() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return lastRequestTime_;
}

void LoopbackFileServer::setTrickle(size_t bytes, std::chrono::milliseconds interval)
{
    trickleBytes_ = std::max<size_t>(bytes, 1);
    trickleMilliseconds_ = static_cast<long>(interval.count());
}

void LoopbackFileServer::holdTrickleAt(size_t offset) { holdAt_ = offset; }

void LoopbackFileServer::releaseTrickle() { holdAt_ = noHold; }

bool LoopbackFileServer::holdsAt(size_t offset) const { return holdAt_ == offset; }

void LoopbackFileServer::serve()
{
    // A client that hangs up mid-answer must not end the test with SIGPIPE.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!stop_) {
        pollfd waiting = {listener_, POLLIN, 0};
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        int fd = accept(listener_, nullptr, nullptr);
        if (fd < 0)
            continue;
        Connection client(fd, tls_);
        if (client.ok())
            answer(client);
    }
}

void LoopbackFileServer::answer(Connection &client)
{
    std::string request;
    char block[2048];
    while (request.find("\r\n\r\n") == std::string::npos) {
        long n = client.receive(block, sizeof block);
        if (n <= 0)
            return;
        request.append(block, static_cast<size_t>(n));
    }
    std::string target = request.substr(4, request.find(' ', 4) - 4);
    std::string path = target.substr(0, target.find('?'));
    size_t range = request.find("Range: bytes=");
    size_t from = range == std::string::npos ? 0 : strtoul(request.c_str() + range + 13, nullptr, 10);
    if (range != std::string::npos)
        ranges_++;
    std::string redirected;
    {
        std::lock_guard<std::mutex> hold(lock_);
        lastTarget_ = target;
        lastRequestTime_ = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        requests_++;
        auto found = redirects_.find(path);
        if (found != redirects_.end())
            redirected = found->second;
    }
    bool resumable = from > 0 && from < body_.size();
    if (!redirected.empty()) {
        client.send(head(302, "Found", 0, "Location: " + redirected + "\r\n"));
    } else if (path == "/missing") {
        client.send(head(404, "Not Found", 9) + "not found");
    } else if (path == "/error") {
        client.send(head(500, "Internal Server Error", 5) + "error");
    } else if (path == "/toFile") {
        client.send(head(302, "Found", 0, "Location: file:///etc/hostname\r\n"));
    } else if (path == "/toImage") {
        client.send(head(302, "Found", 0, "Location: /image\r\n"));
    } else if (path == "/break" && breaks_++ == 0) {
        client.send(head(200, "OK", body_.size()) + body_.substr(0, 1000));
    } else if (path == "/trickle" || path == "/trickleCut") {
        size_t start = resumable ? from : 0;
        if (client.send(imageHead(start, body_.size())))
            trickle(client, start, path == "/trickle" ? body_.size() : body_.size() / 2);
    } else if ((path == "/image" || path == "/break") && resumable) {
        if (client.send(imageHead(from, body_.size())))
            client.send(body_.data() + from, body_.size() - from);
    } else if (path == "/image" || path == "/norange" || path == "/break") {
        if (client.send(imageHead(0, body_.size())))
            client.send(body_);
    } else {
        client.send(head(404, "Not Found", 0));
    }
}

void LoopbackFileServer::trickle(Connection &client, size_t from, size_t end)
{
    trickledTo_ = from;
    for (size_t at = from; at < end && !stop_;) {
        if (holdsAt(at)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        size_t piece = std::min(trickleBytes_.load(), end - at);
        size_t hold = holdAt_;
        if (hold > at && hold < at + piece)
            piece = hold - at;
        if (!client.send(body_.data() + at, piece))
            return;
        at += piece;
        trickledTo_ = at;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(trickleMilliseconds_.load());
        while (!stop_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
