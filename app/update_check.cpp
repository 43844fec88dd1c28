#include "app/update_check.h"

#include <QObject>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/net.h"
#include "platform/text.h"

#ifndef VEXCAP_UPDATE_HOST
#define VEXCAP_UPDATE_HOST ""
#endif

namespace {

// Stands for the receiver while the read runs: the reading thread posts to it only while it is
// alive, and it goes with the receiver.
class AnswerBox : public QObject {
public:
    struct Link {
        std::mutex mutex;
        AnswerBox* box = nullptr;
    };

    AnswerBox(QObject* receiver, std::shared_ptr<Link> link) : QObject(receiver), link_(std::move(link)) {
        link_->box = this;
    }
    ~AnswerBox() override {
        const std::lock_guard lock(link_->mutex);
        link_->box = nullptr;
    }

private:
    std::shared_ptr<Link> link_;
};

}  // namespace

QString UpdateHost() {
    const QByteArray fromEnvironment = qgetenv("VEXCAP_UPDATE_HOST");
    if (!fromEnvironment.isEmpty()) return QString::fromUtf8(fromEnvironment);
    return QStringLiteral(VEXCAP_UPDATE_HOST);
}

bool VersionDiffers(const QString& ownVersion, ByteView published) {
    const QByteArray bytes(reinterpret_cast<const char*>(published.data()),
                           static_cast<qsizetype>(published.size()));
    return ToText(bytes) != ownVersion;
}

QString UpdatePageToOpen(const QString& ownVersion, const QString& host,
                         const std::function<ByteBlock(const QString&)>& read) {
    if (host.isEmpty()) return {};
    const QString site = QStringLiteral("http://") + host;
    const ByteBlock published = read(site + kVersionPath);
    return VersionDiffers(ownVersion, published) ? site + kHomePagePath : QString();
}

void StartUpdateCheck(QObject* receiver, const QString& ownVersion, const QString& host,
                      const UpdateCheckServices& services) {
    if (host.isEmpty()) return;
    auto link = std::make_shared<AnswerBox::Link>();
    new AnswerBox(receiver, link);  // owned by the receiver
    // Detached: nothing waits for a read that may take until its time-out, not even the end of
    // the program, which ends the thread with the process.
    std::thread([link, ownVersion, host, services] {
        const QString page = UpdatePageToOpen(ownVersion, host, services.read);
        const std::lock_guard lock(link->mutex);
        if (!link->box) return;
        AnswerBox* box = link->box;
        QMetaObject::invokeMethod(
            box,
            [box, page, openUrl = services.openUrl] {
                if (!page.isEmpty()) openUrl(page);
                box->deleteLater();
            },
            Qt::QueuedConnection);
    }).detach();
}

void StartUpdateCheck(QObject* receiver, const QString& ownVersion) {
    StartUpdateCheck(receiver, ownVersion, UpdateHost(),
                     {[](const QString& url) { return HttpReadFile(url); },
                      [](const QString& url) { return OpenUrl(url); }});
}
