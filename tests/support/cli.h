#pragma once

#include <QString>
#include <QStringList>

namespace zvq::test {

// One run of the built command-line tool.
struct CliRun {
    int code = -1; // -1 when it did not finish in time
    QString out;
    QString err;

    QStringList lines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
};

// Runs zvq with the arguments on the offscreen platform; `home`, when given, becomes its
// HOME and XDG folders, so it finds the settings and working folder of a sandbox.
CliRun runZvq(const QStringList& args, const QString& home = {});

} // namespace zvq::test
