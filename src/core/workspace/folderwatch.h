#pragma once

#include "core/workspace/folders.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

namespace zvq {

// Asks now and then, in the background, whether a folder that did not answer is back (a
// network share mounted again). Each question runs on a worker of its own, one at a time,
// so a server that hangs never holds up the caller; an answer that comes after the watch
// is gone goes nowhere.
class FolderWatch : public QObject {
    Q_OBJECT
public:
    FolderWatch(const QString& path, FolderProbe probe, std::chrono::milliseconds interval,
                QObject* parent = nullptr);

    // Since when the folder has been away.
    const QDateTime& since() const { return since_; }

signals:
    // The folder answers again: the watch has stopped.
    void returned();

private:
    void ask();
    void answered(bool reachable);

    QString path_;
    FolderProbe probe_;
    QDateTime since_ = QDateTime::currentDateTime();
    QTimer timer_;
    bool asking_ = false;
};

} // namespace zvq
