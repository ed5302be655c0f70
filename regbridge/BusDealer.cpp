/*
 * Moves text frames over one ZeroMQ socket shared by a receiver and its senders. receiveFrame
 * alternates a non-blocking read under busMutex_ with a poll made without the lock. sendFrame
 * makes a non-blocking send, then ends that poll through the eventfd if input is pending. The
 * destructor closes both, so no thread may still be inside either call.
 */
#include "BusDealer.h"

#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <zmq.h>

#include "logging.h"

BusDealer::BusDealer(const std::string &endpoint)
    : context_(zmq_ctx_new()), socket_(zmq_socket(context_, ZMQ_DEALER)),
      wakeDescriptor_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    // The identity must be set first, since ZeroMQ applies it only to connections made afterwards.
    zmq_setsockopt(socket_, ZMQ_IDENTITY, IDENTITY, std::strlen(IDENTITY));
    zmq_connect(socket_, endpoint.c_str());
    size_t size = sizeof descriptor_;
    if (zmq_getsockopt(socket_, ZMQ_FD, &descriptor_, &size) != 0)
        descriptor_ = -1;
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "zmq dealer is connected\n");
}

BusDealer::~BusDealer()
{
    // With a longer linger, zmq_ctx_term could block on unsent frames; zero drops them instead.
    int linger = 0;
    zmq_setsockopt(socket_, ZMQ_LINGER, &linger, sizeof linger);
    zmq_close(socket_);
    zmq_ctx_term(context_);
    close(wakeDescriptor_);
}

bool BusDealer::frameWaiting()
{
    int events = 0;
    size_t size = sizeof events;
    std::lock_guard<std::mutex> lock(busMutex_);
    // Reading ZMQ_EVENTS also lets ZeroMQ process its pending commands. The descriptor signals
    // edges only, so this check must precede each poll or a queued frame could go unnoticed.
    if (zmq_getsockopt(socket_, ZMQ_EVENTS, &events, &size) != 0)
        return false;
    return (events & ZMQ_POLLIN) != 0;
}

void BusDealer::waitForActivity()
{
    struct pollfd descriptors[] = {{descriptor_, POLLIN, 0}, {wakeDescriptor_, POLLIN, 0}};
    poll(descriptors, 2, -1);
    // One read resets the counter, so three queued wakes cost one pass; if only the socket woke
    // the poll, the non-blocking read just fails.
    uint64_t wakes = 0;
    (void)!read(wakeDescriptor_, &wakes, sizeof wakes);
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
    int events = 0;
    size_t size = sizeof events;
    if (zmq_getsockopt(socket_, ZMQ_EVENTS, &events, &size) == 0 && (events & ZMQ_POLLIN)) {
        const uint64_t one = 1;
        (void)!write(wakeDescriptor_, &one, sizeof one);
    }
}
