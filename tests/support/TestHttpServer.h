#ifndef TESTS_SUPPORT_TESTHTTPSERVER_H
#define TESTS_SUPPORT_TESTHTTPSERVER_H

// A small HTTP server on 127.0.0.1 for download tests, on plain sockets so
// the tests need nothing installed. Each path answers what the test set:
// a body, a status, or a stall (part of the body, then nothing until the
// server stops). Unknown paths answer 404. Each connection gets its own
// thread; the destructor releases stalled ones and joins them all.

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class zkTestHttpServer {
public:
    struct Reply {
        std::string body;
        int status = 200;
        // Bytes of the body sent before the server goes quiet; -1 sends it all.
        int stallAfter = -1;
    };

    // Listens on an ephemeral port; Port() is 0 when that failed.
    zkTestHttpServer();
    ~zkTestHttpServer();
    zkTestHttpServer(const zkTestHttpServer&) = delete;
    zkTestHttpServer& operator=(const zkTestHttpServer&) = delete;

    void Serve(const std::string& path, const Reply& reply);
    int Port() const { return port; }
    // "http://127.0.0.1:<port><path>"; path starts with '/'.
    std::string Url(const std::string& path) const;
    // The paths asked for so far, in order.
    std::vector<std::string> Requests();

private:
    void Accept();
    void Answer(int connection);

    int listener = -1;
    int port = 0;
    std::thread acceptor;
    std::vector<std::thread> connections;
    std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    std::map<std::string, Reply> replies;
    std::vector<std::string> requests;
};

#endif
