#include "loopbackFileServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

void sendAll(int fd, const std::string &text)
{
    size_t sent = 0;
    while (sent < text.size()) {
        ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

std::string head(int code, const char *reason, size_t length, const std::string &extra = "")
{
    return "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\nContent-Length: " + std::to_string(length) +
           "\r\nConnection: close\r\n" + extra + "\r\n";
}

}  // namespace

LoopbackFileServer::LoopbackFileServer(std::string body) : body_(std::move(body))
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

LoopbackFileServer::~LoopbackFileServer()
{
    stop_ = true;
    thread_.join();
    close(listener_);
}

std::string LoopbackFileServer::url(const std::string &path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackFileServer::serve()
{
    while (!stop_) {
        pollfd waiting = {listener_, POLLIN, 0};
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        int client = accept(listener_, nullptr, nullptr);
        if (client >= 0) {
            answer(client);
            close(client);
        }
    }
}

void LoopbackFileServer::answer(int client)
{
    std::string request;
    char block[2048];
    while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(client, block, sizeof block, 0);
        if (n <= 0)
            return;
        request.append(block, static_cast<size_t>(n));
    }
    std::string path = request.substr(4, request.find(' ', 4) - 4);
    path = path.substr(0, path.find('?'));
    size_t range = request.find("Range: bytes=");
    size_t from = range == std::string::npos ? 0 : strtoul(request.c_str() + range + 13, nullptr, 10);
    if (range != std::string::npos)
        ranges_++;
    if (path == "/missing") {
        sendAll(client, head(404, "Not Found", 9) + "not found");
    } else if (path == "/error") {
        sendAll(client, head(500, "Internal Server Error", 5) + "error");
    } else if (path == "/toFile") {
        sendAll(client, head(302, "Found", 0, "Location: file:///etc/hostname\r\n"));
    } else if (path == "/toImage") {
        sendAll(client, head(302, "Found", 0, "Location: /image\r\n"));
    } else if (path == "/break" && breaks_++ == 0) {
        sendAll(client, head(200, "OK", body_.size()) + body_.substr(0, 1000));
    } else if ((path == "/image" || path == "/break") && from > 0 && from < body_.size()) {
        std::string rest = body_.substr(from);
        sendAll(client, head(206, "Partial Content", rest.size(),
                             "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(body_.size() - 1) +
                                 "/" + std::to_string(body_.size()) + "\r\n") +
                            rest);
    } else if (path == "/image" || path == "/norange" || path == "/break") {
        sendAll(client, head(200, "OK", body_.size()) + body_);
    } else {
        sendAll(client, head(404, "Not Found", 0));
    }
}
