#pragma once

// A slow network between the program and a server reached through a Unix socket: a TCP
// port on the loopback whose connections are relayed to the socket, the server's side
// paced to a number of bytes a second. For loads that take long enough to be watched,
// cancelled and measured; and a link that goes silent without closing, as a connection a
// firewall forgot.
#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace zvq::test {

class ThrottledLink {
public:
    // For the server of `conninfo` ("host=SOCKETFOLDER port=N ..."), as a private server
    // is reached.
    ThrottledLink(const QString& conninfo, long bytesPerSecond)
        : rate_(bytesPerSecond), listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("host=(\\S+) port=(\\d+)")).match(conninfo);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (!m.hasMatch() || listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        target_ = (m.captured(1) + QStringLiteral("/.s.PGSQL.") + m.captured(2)).toUtf8();
        conninfo_ = conninfo;
        conninfo_.replace(m.captured(0), QStringLiteral("host=127.0.0.1 port=%1").arg(ntohs(a.sin_port)));
        acceptor_ = std::thread([this] { accept(); });
    }
    ~ThrottledLink() {
        stop_ = true;
        if (acceptor_.joinable())
            acceptor_.join();
        for (std::thread& t : relays_)
            t.join();
        if (listener_ >= 0)
            ::close(listener_);
    }
    ThrottledLink(const ThrottledLink&) = delete;
    ThrottledLink& operator=(const ThrottledLink&) = delete;

    // The connection string that goes through the link; empty when it could not be opened.
    const QString& conninfo() const { return conninfo_; }
    // Silent: nothing is forwarded either way and nothing is closed; new connections are
    // taken and left waiting.
    void setSilent(bool silent) { silent_ = silent; }

private:
    void accept() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                continue;
            const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un u{};
            u.sun_family = AF_UNIX;
            std::strncpy(u.sun_path, target_.constData(), sizeof u.sun_path - 1);
            if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&u), sizeof u) != 0) {
                ::close(client);
                if (server >= 0)
                    ::close(server);
                continue;
            }
            relays_.emplace_back([this, client, server] { relay(client, server); });
        }
    }

    // Both ways until either side closes; what the server sends goes out in slices of a
    // hundredth of a second's worth.
    void relay(int client, int server) {
        using Clock = std::chrono::steady_clock;
        const long slice = std::max(1L, rate_ / 100);
        std::vector<char> buf(size_t(slice) + 65536);
        auto next = Clock::now();
        while (!stop_) {
            if (silent_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0)
                continue;
            if (p[0].revents) {
                const ssize_t n = ::read(client, buf.data(), buf.size());
                if (n <= 0 || !sendAll(server, buf.data(), n))
                    break;
            }
            if (p[1].revents) {
                std::this_thread::sleep_until(next);
                const ssize_t n = ::read(server, buf.data(), size_t(slice));
                if (n <= 0 || !sendAll(client, buf.data(), n))
                    break;
                next = Clock::now() + std::chrono::microseconds(n * 1000000 / rate_);
            }
        }
        ::close(client);
        ::close(server);
    }

    static bool sendAll(int fd, const char* data, ssize_t size) {
        while (size > 0) {
            const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            size -= n;
        }
        return true;
    }

    QByteArray target_;
    QString conninfo_;
    long rate_;
    int listener_;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> silent_ = false;
    std::thread acceptor_;
    std::vector<std::thread> relays_;
};

} // namespace zvq::test
