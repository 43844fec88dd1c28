/*
 * Tests the update check. UpdatePageToOpen reads one file from the given host through an injected
 * read service and returns the home page URL when the bytes differ from the current version text,
 * or an empty string otherwise. StartUpdateCheck runs that read on another thread and calls the
 * open service on the caller's thread, unless the receiver has gone by then. A helper child of the
 * receiver lives for the length of the check. HttpReadFile gives the body of a 200 answer and no
 * bytes for anything else, and a one-shot loopback server supplies the answers.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "app/update_check.h"
#include "platform/net.h"
#include "support/test_util.h"

namespace {
// The bytes of `text` without its terminating zero.
ByteBlock Bytes(const char* text) { return ByteBlock(text, text + std::strlen(text)); }
}  // namespace

TEST(UpdateCheck, OpensTheHomePageOnlyWhenTheTextDiffers) {
    const struct {
        const char* published;
        bool opens;
    } cases[] = {{"2", false}, {"3", true}, {"2\n", true}, {"2 ", true}, {"", true}, {"<html>404</html>", true}};
    for (const auto& c : cases) {
        QStringList read;
        const QString page = UpdatePageToOpen(QStringLiteral("2"), QStringLiteral("example.test:8080"),
                                              [&](const QString& url) { read << url; return Bytes(c.published); });
        // Exactly one read happens, of /hvb/PIKVORN.dll on the given host, and the page opened is
        // the /hvb folder of that host.
        EXPECT_EQ(read, QStringList{"http://example.test:8080/hvb/PIKVORN.dll"}) << c.published;
        EXPECT_EQ(page, c.opens ? QStringLiteral("http://example.test:8080/hvb") : QString()) << c.published;
    }
}

TEST(UpdateCheck, NoHostMeansNoCheck) {
    bool called = false;
    EXPECT_EQ(UpdatePageToOpen(QStringLiteral("2"), QString(), [&](const QString&) { called = true; return ByteBlock{}; }),
              QString());
    QObject receiver;
    // The services are the read (URL to bytes) and the open (URL to success); with no host,
    // neither must be called.
    StartUpdateCheck(&receiver, QStringLiteral("2"), QString(),
                     {[&](const QString&) { called = true; return ByteBlock{}; },
                      [&](const QString&) { called = true; return true; }});
    // No helper child is left on the receiver, so no check was started.
    EXPECT_TRUE(receiver.children().isEmpty());
    EXPECT_FALSE(called);
}

// A read that takes its time: the caller goes on at once, and the page opens on the caller's
// thread once the answer is known; for the same version nothing opens.
TEST(UpdateCheck, TheReadRunsBesideTheCallerAndThePageOpensOnItsThread) {
    for (const char* published : {"3", "2"}) {
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> reading{false};
        std::thread::id readOn;
        QStringList opened;
        QThread* openedOn = nullptr;
        QObject receiver;
        StartUpdateCheck(&receiver, QStringLiteral("2"), QStringLiteral("example.test"),
                         {[&, released](const QString&) {
                              readOn = std::this_thread::get_id();
                              reading = true;
                              released.wait_for(std::chrono::seconds(20));
                              return Bytes(published);
                          },
                          [&](const QString& url) {
                              opened << url;
                              openedOn = QThread::currentThread();
                              return true;
                          }});
        ASSERT_TRUE(ProcessEventsUntil([&] { return reading.load(); })) << "the read never started";
        // The read is still blocked, so an empty list shows that StartUpdateCheck returned before
        // any answer was known.
        EXPECT_TRUE(opened.isEmpty());
        release.set_value();
        // The check is over when its stand-in for the receiver has gone.
        ASSERT_TRUE(ProcessEventsUntil([&] { return receiver.children().isEmpty(); })) << published;
        // The read ran on some thread other than the test's.
        EXPECT_NE(readOn, std::this_thread::get_id());
        if (std::string(published) == "3") {
            EXPECT_EQ(opened, QStringList{"http://example.test/hvb"});
            // The open service is called on the test's thread, the one that started the check.
            EXPECT_EQ(openedOn, QThread::currentThread());
        } else {
            EXPECT_TRUE(opened.isEmpty());
        }
    }
}

// A receiver that is gone by the time the answer comes opens nothing.
TEST(UpdateCheck, NothingOpensForAReceiverThatIsGone) {
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::weak_ptr<int> watch;
    bool opened = false;
    {
        // The read lambda holds a copy of this pointer, so `watch` expires only when the last copy
        // of the services has been destroyed.
        const auto threadAlive = std::make_shared<int>(0);
        watch = threadAlive;
        QObject receiver;
        StartUpdateCheck(&receiver, QStringLiteral("2"), QStringLiteral("example.test"),
                         {[released, threadAlive](const QString&) {
                              released.wait_for(std::chrono::seconds(20));
                              return ByteBlock{};
                          },
                          [&](const QString&) { return opened = true; }});
    }
    // Releases the read only after the receiver was destroyed at the end of the block.
    release.set_value();
    // The reading thread holds the last copy of the services until it ends.
    ASSERT_TRUE(ProcessEventsUntil([&] { return watch.expired(); }, 10000));
    // One more round of events delivers any open call still queued after the reading thread ended.
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
}

// Nothing listens on port 1 of the loopback address: the read fails at once with no bytes.
TEST(UpdateCheck, FailedReadGivesNoBytes) {
    EXPECT_TRUE(HttpReadFile(QStringLiteral("http://127.0.0.1:1/hvb/PIKVORN.dll"), 2000).empty());
    EXPECT_TRUE(HttpReadFile(QStringLiteral("file:///etc/hostname"), 2000).empty());
}

// A one-shot HTTP server on the loopback address, answering every request with `response`.
class OneShotServer {
public:
    // The port is left zero, so the system binds a free loopback port, which getsockname then
    // reads back. The thread serves a single client: it reads the request once, sends `response`
    // whatever the request was, and closes.
    explicit OneShotServer(std::string response) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 1);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, response] {
            const int client = accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            char request[4096];
            [[maybe_unused]] const auto got = recv(client, request, sizeof request, 0);
            [[maybe_unused]] const auto sent = send(client, response.data(), response.size(), 0);
            close(client);
        });
    }
    ~OneShotServer() {
        // Shutting down the listening socket makes an accept that is still waiting fail, so the
        // thread returns and join does not hang when no request came.
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST(UpdateCheck, ReadsTheBodyOfASuccessfulAnswerOnly) {
    const struct {
        std::string response;
        std::string body;
    } cases[] = {{"HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\n2", "2"},
                 {"HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", ""},
                 {"HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 0\r\n\r\n", ""}};
    for (const auto& c : cases) {
        OneShotServer server(c.response);
        const ByteBlock body =
            HttpReadFile(QStringLiteral("http://127.0.0.1:%1/hvb/PIKVORN.dll").arg(server.port()), 5000);
        EXPECT_EQ(std::string(body.begin(), body.end()), c.body) << c.response;
    }
}
