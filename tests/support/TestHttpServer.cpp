/*
 * Answers HTTP GET requests on the loopback interface from a table of canned replies. The
 * constructor opens the listener and starts an accepting thread, which gives each connection its
 * own thread to read one request, record its path and send the reply. One mutex guards the
 * replies, the recorded requests and the stop flag that the destructor raises before it joins the
 * threads.
 */
#include "tests/support/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t MAX_REQUEST_BYTES = 8192;

// Sends everything it can; a peer that went away only ends the sending.
void SendAll(int connection, const char* data, size_t length) {
    while (length > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // could end the test process.
        const ssize_t sent = send(connection, data, length, MSG_NOSIGNAL);
        if (sent <= 0) {
            return;
        }
        data += sent;
        length -= static_cast<size_t>(sent);
    }
}

// The path of "GET <path> HTTP/1.x", or "" when the head is not one.
std::string RequestPath(const std::string& head) {
    if (head.compare(0, 4, "GET ") != 0) {
        return "";
    }
    // For "GET /a HTTP/1.1" the search from index 4 finds the space at 6, so two characters, "/a",
    // are taken.
    const size_t end = head.find(' ', 4);
    return end == std::string::npos ? "" : head.substr(4, end - 4);
}

const char* StatusText(int status) {
    return status == 200 ? "OK" : status == 404 ? "Not Found" : "Error";
}

}  // namespace

zkTestHttpServer::zkTestHttpServer() {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so bind picks a free one and getsockname reads it back for Url.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener, SOMAXCONN) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    port = ntohs(address.sin_port);
    acceptor = std::thread(&zkTestHttpServer::Accept, this);
}

zkTestHttpServer::~zkTestHttpServer() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    stopped.notify_all();
    if (listener >= 0) {
        // Wakes the blocked accept.
        shutdown(listener, SHUT_RDWR);
    }
    // The acceptor must end first: it appends to connections, which the loop below walks without
    // the lock.
    if (acceptor.joinable()) {
        acceptor.join();
    }
    for (std::thread& connection : connections) {
        connection.join();
    }
    if (listener >= 0) {
        close(listener);
    }
}

void zkTestHttpServer::Serve(const std::string& path, const Reply& reply) {
    std::lock_guard<std::mutex> lock(mutex);
    replies[path] = reply;
}

std::string zkTestHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

std::vector<std::string> zkTestHttpServer::Requests() {
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

void zkTestHttpServer::Accept() {
    for (;;) {
        const int connection = accept(listener, nullptr, nullptr);
        std::lock_guard<std::mutex> lock(mutex);
        if (connection < 0 || stopping) {
            if (connection >= 0) {
                close(connection);
            }
            if (stopping) {
                return;
            }
            continue;
        }
        connections.emplace_back(&zkTestHttpServer::Answer, this, connection);
    }
}

void zkTestHttpServer::Answer(int connection) {
    std::string head;
    char buffer[1024];
    // The head may arrive in pieces. The size is checked before each read, so it can reach 8191 +
    // 1024 = 9215 bytes.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < MAX_REQUEST_BYTES) {
        const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            break;
        }
        head.append(buffer, static_cast<size_t>(got));
    }
    const std::string path = RequestPath(head);
    // An unregistered path keeps this 404 with its default body. A registered reply is copied, so
    // sending needs no lock.
    Reply reply;
    reply.status = 404;
    {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(path);
        const auto found = replies.find(path);
        if (found != replies.end()) {
            reply = found->second;
        }
    }
    const std::string header = "HTTP/1.1 " + std::to_string(reply.status) + " " + StatusText(reply.status) +
                               "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                               "\r\nConnection: close\r\n\r\n";
    SendAll(connection, header.data(), header.size());
    if (reply.stallAfter < 0) {
        SendAll(connection, reply.body.data(), reply.body.size());
    } else {
        // Content-Length still announces the full body: with 10 bytes and stallAfter 4, the client
        // gets 4 and waits for 6 until the destructor runs.
        SendAll(connection, reply.body.data(), std::min(reply.body.size(), static_cast<size_t>(reply.stallAfter)));
        std::unique_lock<std::mutex> lock(mutex);
        stopped.wait(lock, [this] { return stopping; });
    }
    close(connection);
}
