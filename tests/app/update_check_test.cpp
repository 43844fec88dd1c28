#include <gtest/gtest.h>

#include <QStringList>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "app/update_check.h"
#include "platform/net.h"

namespace {
ByteBlock Bytes(const char* text) { return ByteBlock(text, text + std::strlen(text)); }
}  // namespace

TEST(UpdateCheck, OpensTheHomePageOnlyWhenTheTextDiffers) {
    const struct {
        const char* published;
        bool opens;
    } cases[] = {{"2", false}, {"3", true}, {"2\n", true}, {"2 ", true}, {"", true}, {"<html>404</html>", true}};
    for (const auto& c : cases) {
        QStringList read, opened;
        RunUpdateCheck(QStringLiteral("2"), QStringLiteral("example.test:8080"),
                       {[&](const QString& url) { read << url; return Bytes(c.published); },
                        [&](const QString& url) { opened << url; return true; }});
        EXPECT_EQ(read, QStringList{"http://example.test:8080/hvb/PIKVORN.dll"}) << c.published;
        EXPECT_EQ(opened, c.opens ? QStringList{"http://example.test:8080/hvb"} : QStringList{}) << c.published;
    }
}

TEST(UpdateCheck, NoHostMeansNoCheck) {
    bool called = false;
    RunUpdateCheck(QStringLiteral("2"), QString(),
                   {[&](const QString&) { called = true; return ByteBlock{}; },
                    [&](const QString&) { called = true; return true; }});
    EXPECT_FALSE(called);
}

// Nothing listens on port 1 of the loopback address: the read fails at once with no bytes.
TEST(UpdateCheck, FailedReadGivesNoBytes) {
    EXPECT_TRUE(HttpReadFile(QStringLiteral("http://127.0.0.1:1/hvb/PIKVORN.dll"), 2000).empty());
    EXPECT_TRUE(HttpReadFile(QStringLiteral("file:///etc/hostname"), 2000).empty());
}

// A one-shot HTTP server on the loopback address, answering every request with `response`.
class OneShotServer {
public:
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
