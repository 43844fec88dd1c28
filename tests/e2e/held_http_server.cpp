// held_http_server BODY: an HTTP server on the loopback address that takes one request and holds
// its answer until a line arrives on standard input, then answers 200 with BODY. It prints
// "port N" when it listens, "request LINE" when the request has come and "closed" when the
// client went away before the answer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: held_http_server BODY\n");
        return 2;
    }
    const std::string body = argv[1];
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (server < 0 || bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(server, 1) != 0 || getsockname(server, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("listen");
        return 1;
    }
    std::printf("port %d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    const int client = accept(server, nullptr, nullptr);
    if (client < 0) return 1;
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, std::size_t(n));
    }
    std::printf("request %s\n", request.substr(0, request.find("\r\n")).c_str());
    std::fflush(stdout);

    // Held until told, unless the client gives up first.
    pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {client, POLLIN, 0}};
    while (poll(waits, 2, -1) > 0) {
        if (waits[1].revents) {
            if (recv(client, buffer, sizeof buffer, MSG_DONTWAIT) <= 0) {
                std::printf("closed\n");
                return 0;
            }
            continue;
        }
        if (waits[0].revents) break;
    }
    const std::string answer =
        "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    [[maybe_unused]] const auto sent = send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
    close(client);
    std::printf("answered\n");
    return 0;
}
