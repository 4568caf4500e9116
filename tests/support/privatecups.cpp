/*
 * Builds and runs a private cupsd for tests. start() checks the tools, lays out a server root in a
 * temporary folder with folders owned by lp, links the system's filter and helper programs into
 * it, writes the two configuration files, two PPDs and a shell backend, then starts cupsd and
 * points CUPS_SERVER at its socket. The queue methods drive lpadmin, cupsreject and cupsdisable
 * through run(), each only while running() holds. The backend leaves every job in the out folder
 * as files closed by a .done mark, which waitForJobs() polls for and gathers into Job records. The
 * destructor stops the scheduler and restores CUPS_SERVER, and forgetCupsServer() makes an already
 * loaded libcups notice each switch.
 */
#include "support/privatecups.h"

#include "support/sandbox.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <dlfcn.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>

namespace zvq::test {
namespace {

// Where cupsd, lpadmin, cupsreject and cupsdisable are looked for; findExecutable searches only
// these folders when given them, not PATH.
const QStringList kSbin = {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
// The system's CUPS program folder: its subfolders are linked into the private ServerBin, and its
// pdftopdf filter is what unavailableReason() checks for.
const QString kCupsLib = QStringLiteral("/usr/lib/cups");

QString cupsd() {
    return QStandardPaths::findExecutable(QStringLiteral("cupsd"), kSbin);
}
QString lpadmin() {
    return QStandardPaths::findExecutable(QStringLiteral("lpadmin"), kSbin);
}

// libcups settles on a scheduler the first time a client in the process talks to one and
// keeps it; when it is loaded already, it is told to read CUPS_SERVER again.
void forgetCupsServer() {
    // RTLD_NOLOAD gives a handle only when libcups is already in the process and never loads it;
    // without it there is no remembered server to drop.
    void* lib = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        return;
    using SetServer = void (*)(const char*);
    // cupsSetServer(nullptr) drops the remembered server so the next client call reads CUPS_SERVER
    // again; looked up with dlsym, so a library without the symbol is left alone.
    if (auto set = reinterpret_cast<SetServer>(dlsym(lib, "cupsSetServer")))
        set(nullptr);
    // Gives back the reference the dlopen above took; the library stays loaded, as the process
    // held it before.
    dlclose(lib);
}

// True only when the file opens, all of the bytes are written and the permissions are set; a short
// write counts as failure. The file closes when f leaves scope.
bool writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() &&
           f.setPermissions(permissions);
}

// An A4 printer (Letter too) with a quarter-inch unprintable border and duplex, whose
// jobs reach the device as PDF after the scheduler's own pdftopdf.
const char kPpd[] = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "ZVQTEST.PPD"
*Manufacturer: "Zolveko"
*Product: "(File Printer)"
*ModelName: "Zolveko File Printer"
*ShortNickName: "Zolveko File Printer"
*NickName: "Zolveko File Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageSize Letter/Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Page Region: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion Letter/Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 18 577 824"
*ImageableArea Letter/Letter: "18 18 594 774"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
*OpenUI *Duplex/2-Sided Printing: PickOne
*OrderDependency: 10 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: "<</Duplex false>>setpagedevice"
*Duplex DuplexNoTumble/Long Edge: "<</Duplex true/Tumble false>>setpagedevice"
*Duplex DuplexTumble/Short Edge: "<</Duplex true/Tumble true>>setpagedevice"
*CloseUI: *Duplex
*DefaultResolution: 600dpi
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)ppd";

// The same printer without the duplex option.
QByteArray simplex(const QByteArray& ppd) {
    // Cuts from the Duplex OpenUI line through its CloseUI line and that line's newline, keeping
    // everything before and after unchanged.
    const qsizetype from = ppd.indexOf("*OpenUI *Duplex");
    const QByteArray close = "*CloseUI: *Duplex\n";
    const qsizetype to = ppd.indexOf(close, from);
    return ppd.left(from) + ppd.mid(to + close.size());
}

// The device: the job's document (the sixth argument, or the filters' output on standard
// input) with its title (third), options (fifth) and queue, each job's files complete
// before its ".done" mark appears.
QByteArray backend(const QString& out) {
    // The shell script cupsd runs as the backend, with %1 replaced by the out folder. With no
    // arguments it prints its device line and exits. Otherwise, for job id $1 it writes the PDF to
    // a .part file and renames it, then writes the title, options and $PRINTER, and writes the
    // empty .done file last, which is what waitForJobs() waits for.
    return QStringLiteral(R"sh(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct zvqfile "Unknown" "Test file queue"'; exit 0; fi
job="%1/job-$1"
if [ -n "$6" ]; then cp "$6" "$job.part"; else cat > "$job.part"; fi
mv "$job.part" "$job.pdf"
printf '%s' "$3" > "$job.title"
printf '%s' "$5" > "$job.options"
printf '%s' "$PRINTER" > "$job.printer"
: > "$job.done"
exit 0
)sh")
        .arg(out)
        .toUtf8();
}

} // namespace

// Checked in order, and the first failure is the reason: the three programs, then the filters,
// then the lp account. lpstat is found through PATH, the others through kSbin.
QString PrivateCups::unavailableReason() {
    if (cupsd().isEmpty() || lpadmin().isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("lpstat")).isEmpty())
        return QStringLiteral("CUPS is not installed (Debian package cups; scripts/deps --test)");
    if (!QFileInfo::exists(kCupsLib + QStringLiteral("/filter/pdftopdf")))
        return QStringLiteral("the CUPS filters are not installed (Debian package cups-filters)");
    if (!getpwnam("lp"))
        return QStringLiteral("there is no user lp for the scheduler to run its filters as");
    return {};
}

// CUPS_SERVER is saved before start() replaces it, with unset told apart from empty so the
// destructor can restore either. When start() fails after cupsd started, that process is killed
// here; error_ stays set, so running() stays false.
PrivateCups::PrivateCups() {
    hadServer_ = qEnvironmentVariableIsSet("CUPS_SERVER");
    savedServer_ = qgetenv("CUPS_SERVER");
    if (!start()) {
        cupsd_.kill();
        cupsd_.waitForFinished(10000);
    }
}

// terminate() first so cupsd can shut down, kill() only after 15 s. Restoring CUPS_SERVER, or
// unsetting it when it was unset, and then forgetCupsServer() send later CUPS clients in the
// process back to the scheduler they used before.
PrivateCups::~PrivateCups() {
    if (cupsd_.state() != QProcess::NotRunning) {
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(15000)) {
            cupsd_.kill();
            cupsd_.waitForFinished(5000);
        }
    }
    if (hadServer_)
        qputenv("CUPS_SERVER", savedServer_);
    else
        qunsetenv("CUPS_SERVER");
    forgetCupsServer();
}

// Each failure sets error_ and returns false; error_ stays empty, and running() true, only when
// every step succeeds, up to cupsd answering lpstat.
bool PrivateCups::start() {
    if (const QString why = unavailableReason(); !why.isEmpty()) {
        error_ = why;
        return false;
    }
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    const QString d = dir_.path();
    // The scheduler runs its filters as lp: they must reach the configuration and PPDs
    // and write where the scheduler keeps jobs.
    QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                 QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                 QFile::ExeOther);
    // unavailableReason() above has already required the lp account to exist.
    const passwd* lp = getpwnam("lp");
    // The folders cupsd and its filters write into are handed to lp; chown to another user needs
    // the test to run as root, and a failure ends start().
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log"}) {
        const QString path = d + u'/' + QString::fromLatin1(sub);
        QDir().mkpath(path);
        if (::chown(QFile::encodeName(path).constData(), lp->pw_uid, lp->pw_gid) != 0) {
            error_ = QStringLiteral("cannot give %1 to lp").arg(path);
            return false;
        }
    }
    // These stay with the test's own user: the private backend folder, the out folder the backend
    // writes jobs into, and a ppd folder.
    for (const char* sub : {"bin/backend", "out", "ppd"})
        QDir().mkpath(d + u'/' + QString::fromLatin1(sub));
    // ServerBin is bin, so each of these is a symlink to the system folder of that name, while
    // bin/backend is a real folder holding only zvqfile.
    for (const char* sub : {"filter", "daemon", "cgi-bin", "monitor", "notifier", "driver"})
        QFile::link(kCupsLib + u'/' + QString::fromLatin1(sub),
                    d + QStringLiteral("/bin/") + QString::fromLatin1(sub));

    // Writable by the owner only and readable by all, so lp can read the configuration and PPDs.
    const QFile::Permissions rw =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // cupsd listens only on the socket in the temporary folder; the open policy and the Location
    // block allow every request, so lpadmin and the other tools need no login.
    const QByteArray conf = QStringLiteral(R"(Listen %1
LogLevel warn
WebInterface No
Browsing Off
DefaultAuthType None
DefaultPolicy open
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy open>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
)")
                                .arg(socket())
                                .toUtf8();
    // %1 is the temporary folder, so every root, spool, cache, state and log path cupsd uses lies
    // inside it.
    const QByteArray files = QStringLiteral(R"(User lp
Group lp
SystemGroup root
ServerRoot %1
RequestRoot %1/spool
TempDir %1/spool/tmp
CacheDir %1/cache
StateDir %1/state
ServerBin %1/bin
AccessLog %1/log/access_log
ErrorLog %1/log/error_log
PageLog %1/log/page_log
)")
                                 .arg(d)
                                 .toUtf8();
    // The scheduler runs a backend as root only when root alone may run it.
    if (!writeFile(d + QStringLiteral("/cupsd.conf"), conf, rw) ||
        !writeFile(d + QStringLiteral("/cups-files.conf"), files, rw) ||
        !writeFile(d + QStringLiteral("/zvqfile.ppd"), kPpd, rw) ||
        !writeFile(d + QStringLiteral("/simplex.ppd"), simplex(kPpd), rw) ||
        !writeFile(d + QStringLiteral("/bin/backend/zvqfile"), backend(d + QStringLiteral("/out")),
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        error_ = QStringLiteral("cannot write the scheduler's configuration");
        return false;
    }

    // cupsd's standard error goes to the test's own, so startup errors appear in the test log; its
    // standard output is dropped.
    cupsd_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cupsd_.setStandardOutputFile(QProcess::nullDevice());
    // -f keeps cupsd in the foreground as a child of this QProcess, so terminate() and kill()
    // reach it; -c and -s name the two private files.
    cupsd_.start(cupsd(),
                 {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"),
                  QStringLiteral("-s"), d + QStringLiteral("/cups-files.conf")});
    if (!cupsd_.waitForStarted(10000)) {
        error_ = QStringLiteral("cupsd did not start: %1").arg(cupsd_.errorString());
        return false;
    }
    // From here CUPS clients in this process, and the programs it starts, go to the private
    // socket; forgetCupsServer() matters when libcups was already loaded and had settled on
    // another scheduler.
    qputenv("CUPS_SERVER", QFile::encodeName(socket()));
    forgetCupsServer();

    // lpstat -r answers at once whether or not the scheduler is up; its text tells.
    const QDeadlineTimer deadline(std::chrono::seconds(30));
    for (;;) {
        QString out;
        // run()'s result is ignored: only the text decides, tried every 50 ms until the deadline.
        run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &out);
        if (out.contains(QStringLiteral("is running")))
            return true;
        // A cupsd that quit is reported with its error log at once instead of waiting out the 30
        // s.
        if (cupsd_.state() == QProcess::NotRunning) {
            error_ = QStringLiteral("cupsd stopped: %1")
                         .arg(QString::fromUtf8(readAll(d + QStringLiteral("/log/error_log"))));
            return false;
        }
        if (deadline.hasExpired()) {
            error_ = QStringLiteral("cupsd did not answer within 30 s");
            return false;
        }
        QThread::msleep(50);
    }
}

// Output is read only after the process ends, standard output and error merged. A program still
// running after 30 s is killed and counts as failed; true needs a normal exit with code 0.
bool PrivateCups::run(const QString& program, const QStringList& args, QString* output) const {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The device URI zvqfile:/NAME picks the private backend, and -E enables the queue and makes it
// accept jobs. A Simplex queue gets the PPD with the duplex option cut out. The default is set
// only once the queue exists, and either failing lpadmin makes the result false.
bool PrivateCups::addQueue(const QString& name, bool makeDefault, Sides sides) {
    if (!running())
        return false;
    const QString ppd = dir_.path() + (sides == Sides::Duplex ? QStringLiteral("/zvqfile.ppd")
                                                              : QStringLiteral("/simplex.ppd"));
    if (!run(lpadmin(),
             {QStringLiteral("-p"), name, QStringLiteral("-v"), QStringLiteral("zvqfile:/") + name,
              QStringLiteral("-E"), QStringLiteral("-P"), ppd}))
        return false;
    return !makeDefault || run(lpadmin(), {QStringLiteral("-d"), name});
}

// With a reason the arguments become -r REASON NAME, the option before the queue name. When the
// scheduler is not running, the program is not started and the result is false.
bool PrivateCups::rejectJobs(const QString& name, const QString& reason) {
    QStringList args{name};
    if (!reason.isEmpty())
        args = QStringList{QStringLiteral("-r"), reason} + args;
    return running() && run(QStandardPaths::findExecutable(QStringLiteral("cupsreject"), kSbin), args);
}

// Arguments built as in rejectJobs(): -r REASON NAME, or NAME alone.
bool PrivateCups::stopQueue(const QString& name, const QString& reason) {
    QStringList args{name};
    if (!reason.isEmpty())
        args = QStringList{QStringLiteral("-r"), reason} + args;
    return running() && run(QStandardPaths::findExecutable(QStringLiteral("cupsdisable"), kSbin), args);
}

bool PrivateCups::removeQueue(const QString& name) {
    return running() && run(lpadmin(), {QStringLiteral("-x"), name});
}

// Unlike the destructor, CUPS_SERVER stays pointed at the closed socket and error_ stays empty, so
// running() still reports true while clients find no scheduler. The destructor then sees cupsd not
// running and skips terminating it.
void PrivateCups::stop() {
    cupsd_.terminate();
    if (!cupsd_.waitForFinished(15000)) {
        cupsd_.kill();
        cupsd_.waitForFinished(5000);
    }
}

// Splits on spaces and returns what follows the first "name=" prefix: options "copies=1
// sides=two-sided-long-edge" with name "sides" give "two-sided-long-edge".
QString PrivateCups::Job::option(const QString& name) const {
    const QString key = name + u'=';
    for (const QString& o : options.split(u' ', Qt::SkipEmptyParts))
        if (o.startsWith(key))
            return o.mid(key.size());
    return {};
}

// Polls the out folder every 50 ms for .done marks; since the backend writes that mark last, every
// file of a listed job is complete. Returns every job present, which can be more than count, or
// fewer when the limit passes.
std::vector<PrivateCups::Job> PrivateCups::waitForJobs(int count,
                                                       std::chrono::milliseconds limit) const {
    const QDir out(dir_.path() + QStringLiteral("/out"));
    const QDeadlineTimer deadline(limit);
    QStringList done;
    for (;;) {
        done = out.entryList({QStringLiteral("job-*.done")}, QDir::Files);
        if (done.size() >= count || deadline.hasExpired())
            break;
        QThread::msleep(50);
    }
    std::vector<Job> jobs;
    for (const QString& mark : done) {
        // chopped(5) drops ".done", leaving the out folder path of job-ID that the other files
        // share.
        const QString base = out.filePath(mark.chopped(5));
        Job j;
        // Skips the four characters of "job-" and the five of ".done": "job-12.done" has 11
        // characters, and mid(4, 2) gives "12".
        j.id = mark.mid(4, mark.size() - 9).toInt();
        j.printer = QString::fromUtf8(readAll(base + QStringLiteral(".printer")));
        j.title = QString::fromUtf8(readAll(base + QStringLiteral(".title")));
        j.options = QString::fromUtf8(readAll(base + QStringLiteral(".options")));
        j.pdfPath = base + QStringLiteral(".pdf");
        j.pdf = readAll(j.pdfPath);
        jobs.push_back(std::move(j));
    }
    // Sorted by number because entryList sorts by name, which puts job-10 before job-9.
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.id < b.id; });
    return jobs;
}

} // namespace zvq::test
