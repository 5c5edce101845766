#pragma once

#include "text/GbkText.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>

namespace qarn::test {

struct HttpResponse {
    int status = 200;
    QByteArray body;
    bool announceLength = true;
    qint64 announcedLength = -1;  // -1: the body's true size
    bool close = true;            // false keeps the connection open after the bytes sent
};

// A web server on 127.0.0.1 for tests, run by the test's own event loop. Every request gets the
// one prepared response; after neverAnswer() requests are read and left waiting.
class TinyHttpServer {
public:
    TinyHttpServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
        });
    }

    void respond(HttpResponse response) {
        response_ = std::move(response);
        answer_ = true;
    }
    void respond(int status, QByteArray body) { respond(HttpResponse{status, std::move(body)}); }
    void neverAnswer() { answer_ = false; }

    QUrl url(const QString& path = QStringLiteral("/qarnsys/update.ini")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    int requests() const { return requests_; }

private:
    void serve(QTcpSocket* socket) {
        // The socket is the server's child and goes with it.
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n")) return;
            request->clear();
            ++requests_;
            if (!answer_) return;
            const HttpResponse& r = response_;
            QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Error") +
                              "\r\nContent-Type: text/plain\r\n";
            if (r.announceLength)
                head +=
                    "Content-Length: " + QByteArray::number(r.announcedLength < 0 ? r.body.size() : r.announcedLength) +
                    "\r\n";
            if (r.close) head += "Connection: close\r\n";
            socket->write(head + "\r\n" + r.body);
            if (r.close) socket->disconnectFromHost();  // after the buffered bytes are sent
        });
    }

    QTcpServer server_;
    HttpResponse response_;
    int requests_ = 0;
    bool answer_ = true;
};

// A local address where nothing listens, so a connection is refused at once.
inline QUrl refusingUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/qarnsys/update.ini").arg(port));
}

// Update information as the server keeps it: GBK lines.
inline QByteArray updateInfoFile(const QString& version,
                                 const QString& address = QStringLiteral("https://qarn.example/下载"),
                                 const QString& notes = QStringLiteral("修复打印错位")) {
    return toGbk(
        QStringLiteral("[升级信息]\r\n升级版本=%1\r\n下载地址=%2\r\n更新说明=%3\r\n").arg(version, address, notes));
}

}  // namespace qarn::test
