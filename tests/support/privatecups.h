#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <vector>

namespace zvq::test {

// A print scheduler of the test's own: cupsd with a private configuration in a temporary
// folder and its own socket, which CUPS clients in this process (and the programs it
// starts) talk to for as long as the object lives. Queues added to it write every job
// they receive, as the PDF that reached the device, into a folder the test reads.
// Nothing touches the machine's own print system.
class PrivateCups {
public:
    // Why a scheduler cannot be started on this machine at all, or empty when it can.
    static QString unavailableReason();

    PrivateCups();  // starts the scheduler; see running() and error()
    ~PrivateCups(); // stops it and points the clients back where they pointed before
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    bool running() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    QString socket() const { return dir_.path() + QStringLiteral("/cups.sock"); }

    // A queue with an A4 PPD (Letter too, a 0.25 inch unprintable border, and the duplex
    // option unless Simplex) whose device writes each job into the output folder;
    // `makeDefault` makes it the scheduler's default printer.
    enum class Sides { Duplex, Simplex };
    bool addQueue(const QString& name, bool makeDefault = false, Sides sides = Sides::Duplex);

    // What an administrator does to a queue: refuse jobs (cupsreject), stop it
    // (cupsdisable), remove it (lpadmin -x); `reason` is what the queue says of it then.
    bool rejectJobs(const QString& name, const QString& reason = {});
    bool stopQueue(const QString& name, const QString& reason = {});
    bool removeQueue(const QString& name);
    // Ends the scheduler while the clients still point at it: the print system is down.
    void stop();

    // One job as it reached a queue's device.
    struct Job {
        int id = 0;
        QString printer;
        QString title;
        QString options; // the job's options as the device got them: "a=b c=d ..."
        QByteArray pdf;
        QString pdfPath;

        // The value of one option ("sides" -> "two-sided-long-edge"), empty when absent.
        QString option(const QString& name) const;
    };
    // The jobs that have arrived, in the order the scheduler numbered them, once there are
    // at least `count` (or what arrived when the time ran out).
    std::vector<Job> waitForJobs(int count,
                                 std::chrono::milliseconds limit = std::chrono::seconds(60)) const;

private:
    bool run(const QString& program, const QStringList& args, QString* output = nullptr) const;
    bool start();

    QTemporaryDir dir_;
    QProcess cupsd_;
    QString error_;
    QByteArray savedServer_;
    bool hadServer_ = false;
};

} // namespace zvq::test
