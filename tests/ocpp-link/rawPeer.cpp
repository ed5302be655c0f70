/*
 * Plays the server side of one WebSocket link by hand, so a test can choose every byte it sends.
 * The constructor opens a loopback listener, accept takes a connection and answers the upgrade,
 * and send and readFrame then work on connection_ until drop or the next accept closes it. Reads
 * go through readExactly, with one deadline shared by all parts of a handshake or frame.
 */
#include "rawPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>
#include <stdexcept>

namespace {

// Never negative: poll takes a negative timeout as waiting without end, while 0 only checks once.
int remainingMs(std::chrono::steady_clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool readable(int fd, std::chrono::steady_clock::time_point deadline)
{
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, remainingMs(deadline)) == 1;
}

// The fixed text is the GUID of RFC 6455. SHA-1 gives 20 bytes, which become 28 Base64 characters
// and a closing NUL, within the 64 of encoded.
std::string acceptValue(const std::string &key)
{
    std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char *>(text.data()), text.size(), digest);
    unsigned char encoded[64];
    int length = EVP_EncodeBlock(encoded, digest, sizeof digest);
    return std::string(reinterpret_cast<char *>(encoded), static_cast<size_t>(length));
}

}  // namespace

RawPeer::RawPeer()
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0, so the system picks a free one; getsockname below reads it back for
    // port().
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("raw peer: cannot listen");
    port_ = ntohs(address.sin_port);
}

RawPeer::~RawPeer()
{
    drop();
    close(listener_);
}

bool RawPeer::accept(std::chrono::milliseconds timeout)
{
    drop();
    auto deadline = std::chrono::steady_clock::now() + timeout;
    if (!readable(listener_, deadline))
        return false;
    connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection_ < 0)
        return false;
    std::string request;
    // One byte at a time, so nothing after the blank line is taken from the socket and lost to
    // readFrame.
    while (request.find("\r\n\r\n") == std::string::npos) {
        std::string more;
        if (!readExactly(more, 1, deadline))
            return false;
        request += more;
    }
    std::smatch key;
    if (!std::regex_search(request, key, std::regex("Sec-WebSocket-Key: *([^\r\n]+)", std::regex::icase)))
        return false;
    send("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Accept: " + acceptValue(key[1].str()) + "\r\nSec-WebSocket-Protocol: ocpp1.6\r\n\r\n");
    return true;
}

void RawPeer::send(const std::string &bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the test program.
        ssize_t n = ::send(connection_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

// A count of 0 succeeds without touching the socket, which is how readFrame gets an empty payload.
// On false, out may hold part of the bytes.
bool RawPeer::readExactly(std::string &out, size_t count, std::chrono::steady_clock::time_point deadline)
{
    out.clear();
    while (out.size() < count) {
        if (!readable(connection_, deadline))
            return false;
        char buffer[4096];
        ssize_t n = recv(connection_, buffer, std::min(sizeof buffer, count - out.size()), 0);
        if (n <= 0)
            return false;
        out.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

std::optional<RawPeer::Frame> RawPeer::readFrame(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string head;
    if (!readExactly(head, 2, deadline))
        return std::nullopt;
    uint64_t length = static_cast<unsigned char>(head[1]) & 0x7f;
    bool masked = static_cast<unsigned char>(head[1]) & 0x80;
    std::string extended;
    // 126 means the length follows in 2 bytes, 127 in 8, high byte first: 01 00 gives 1 * 256 + 0
    // = 256.
    if (length >= 126) {
        if (!readExactly(extended, length == 126 ? 2 : 8, deadline))
            return std::nullopt;
        length = 0;
        for (unsigned char c : extended)
            length = (length << 8) | c;
    }
    std::string mask, payload;
    if ((masked && !readExactly(mask, 4, deadline)) || !readExactly(payload, length, deadline))
        return std::nullopt;
    for (size_t i = 0; masked && i < payload.size(); i++)
        payload[i] = static_cast<char>(payload[i] ^ mask[i % 4]);
    return Frame{static_cast<unsigned char>(head[0]) & 0x0f, payload};
}

void RawPeer::drop()
{
    if (connection_ >= 0)
        close(connection_);
    // With -1 a repeated drop does nothing, as when accept or the destructor follows a test's own
    // drop.
    connection_ = -1;
}

// The top bit of the second byte stays clear, as a server's frames are unmasked. header(1, 100)
// gives 81 64, header(1, 256) gives 81 7E 01 00, and a length of 2^62 gives 81 7F 40 followed by
// seven zero bytes.
std::string RawPeer::header(int opcode, uint64_t length)
{
    std::string bytes(1, static_cast<char>(0x80 | opcode));
    if (length < 126) {
        bytes += static_cast<char>(length);
    } else if (length <= 0xffff) {
        bytes += static_cast<char>(126);
        bytes += static_cast<char>(length >> 8);
        bytes += static_cast<char>(length);
    } else {
        bytes += static_cast<char>(127);
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes += static_cast<char>(length >> shift);
    }
    return bytes;
}
