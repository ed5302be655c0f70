#include "BusDealer.h"

#include <cstring>
#include <poll.h>
#include <zmq.h>

#include "logging.h"

namespace {
// Bounds the wait should a send from another thread take the descriptor's
// edge before the receiver sees it.
constexpr int RECEIVE_RECHECK_MS = 50;
}

BusDealer::BusDealer(const std::string &endpoint)
    : context_(zmq_ctx_new()), socket_(zmq_socket(context_, ZMQ_DEALER))
{
    zmq_setsockopt(socket_, ZMQ_IDENTITY, IDENTITY, std::strlen(IDENTITY));
    zmq_connect(socket_, endpoint.c_str());
    size_t size = sizeof descriptor_;
    if (zmq_getsockopt(socket_, ZMQ_FD, &descriptor_, &size) != 0)
        descriptor_ = -1;
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "zmq dealer is connected\n");
}

BusDealer::~BusDealer()
{
    int linger = 0;
    zmq_setsockopt(socket_, ZMQ_LINGER, &linger, sizeof linger);
    zmq_close(socket_);
    zmq_ctx_term(context_);
}

bool BusDealer::frameWaiting()
{
    int events = 0;
    size_t size = sizeof events;
    std::lock_guard<std::mutex> lock(busMutex_);
    if (zmq_getsockopt(socket_, ZMQ_EVENTS, &events, &size) != 0)
        return false;
    return (events & ZMQ_POLLIN) != 0;
}

void BusDealer::waitForActivity()
{
    struct pollfd descriptor = {descriptor_, POLLIN, 0};
    poll(&descriptor, descriptor_ < 0 ? 0 : 1, RECEIVE_RECHECK_MS);
}

std::string BusDealer::receiveFrame()
{
    for (;;) {
        if (frameWaiting()) {
            std::lock_guard<std::mutex> lock(busMutex_);
            zmq_msg_t frame;
            zmq_msg_init(&frame);
            if (zmq_msg_recv(&frame, socket_, ZMQ_DONTWAIT) >= 0) {
                std::string text(static_cast<const char *>(zmq_msg_data(&frame)), zmq_msg_size(&frame));
                zmq_msg_close(&frame);
                return text;
            }
            zmq_msg_close(&frame);
        }
        waitForActivity();
    }
}

void BusDealer::sendFrame(const std::string &text)
{
    std::lock_guard<std::mutex> lock(busMutex_);
    // Never block with the lock held: a frame the router cannot take is lost.
    zmq_send(socket_, text.data(), text.size(), ZMQ_DONTWAIT);
}
