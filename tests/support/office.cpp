/*
 * Runs the office suite and checks that it and the PDF tools are present, and splits the CSV text
 * that the suite writes. One helper finds a program on PATH, runs it with a time limit and turns
 * any failure into a message. convertWithOffice builds the soffice arguments around a profile
 * folder of its own, then checks that every input left an output file. parseCsv is separate and
 * only reads text.
 */
#include "support/office.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace zvq::test {
namespace {

struct Run {
    bool ok = false;
    QByteArray out;
    QString error;
};

// ok is true only for a normal exit with code 0; a missing program, a timeout, a crash or a
// non-zero code leaves ok false and says why in error.
Run run(const QString& program, const QStringList& args, int limitMs) {
    Run r;
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty()) {
        r.error = program + QStringLiteral(" is not installed");
        return r;
    }
    QProcess p;
    p.start(exe, args);
    if (!p.waitForFinished(limitMs)) {
        p.kill();
        p.waitForFinished();
        r.error = program + QStringLiteral(" did not finish in time");
        return r;
    }
    r.out = p.readAllStandardOutput();
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!r.ok)
        r.error = program + QStringLiteral(": ") + QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

QString missingOfficeTools() {
    QStringList missing;
    for (const char* tool : {"soffice", "pdfinfo", "pdftoppm"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    return missing.isEmpty() ? QString()
                             : QStringLiteral("not installed: ") + missing.join(u' ') +
                                   QStringLiteral(" (scripts/deps --test installs them)");
}

QString convertWithOffice(const QStringList& files, const QString& target, const QString& outDir) {
    // The profile goes in as a file URL through -env:UserInstallation and is deleted when the
    // function returns.
    QTemporaryDir profile;
    if (!profile.isValid())
        return QStringLiteral("no folder for the profile");
    QStringList args = {QStringLiteral("--headless"),
                        QStringLiteral("--norestore"),
                        QStringLiteral("-env:UserInstallation=") +
                            QUrl::fromLocalFile(profile.path()).toString(),
                        QStringLiteral("--convert-to"),
                        target,
                        QStringLiteral("--outdir"),
                        outDir};
    args += files;
    const Run r = run(QStringLiteral("soffice"), args, 180000);
    if (!r.ok)
        return r.error;
    // A zero exit is not taken as proof: each input must have left base.ext in outDir, where ext
    // is target up to its first ':' ("csv" for kCsvTarget).
    for (const QString& f : files) {
        const QString base = QFileInfo(f).completeBaseName();
        const QString ext = target.section(u':', 0, 0);
        if (!QFileInfo::exists(outDir + u'/' + base + u'.' + ext))
            return QStringLiteral("soffice made no %1.%2: %3")
                .arg(base, ext, QString::fromUtf8(r.out));
    }
    return {};
}

// Walks the text once: inside quotes everything but a quote is kept; outside them, commas close a
// field and line ends close a row.
std::vector<QStringList> parseCsv(const QString& text) {
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // any says whether the current row holds anything, so text that ends with a line end adds no
    // empty last row: "a,b\n" gives the one row {a, b}.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote inside quotes stands for one quote: "x""y" gives the field x"y.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',') {
            row << field;
            field.clear();
            any = true;
        } else if (c == u'\n' || c == u'\r') {
            // CR LF counts as one line end, and a lone CR or LF ends a row too; an empty line
            // gives a row with one empty field.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            row << field;
            rows.push_back(row);
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // A last row that has no line end after it.
    if (any) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}

} // namespace zvq::test
