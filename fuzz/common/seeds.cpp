// Writes the seed corpus of every fuzz target (fuzz/corpus/<target>/) with the program's
// own writers, so each seed is a well-formed file the fuzzer then takes apart. Run by
// scripts/fuzz-seeds; the output is the same on every run.
#include "core/workspace/desktop.h"
#include "core/workspace/settings.h"
#include "core/base/ziparchive.h"
#include "core/blanks/blankfile.h"
#include "core/blanks/blanktext.h"
#include "core/blanks/standardblank.h"
#include "core/journal/journalcopy.h"
#include "core/journal/journalpermit.h"
#include "core/journal/journaltable.h"
#include "core/permit/permitfile.h"
#include "core/safety/safetyrules.h"

#include "journalcopyidentity.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace zvq;

namespace {

// The corpus folder named by the program's only argument; main sets it before the first write, and
// every seed goes into a subfolder of it named after its fuzz target.
QString root;

// Makes the target's folder if needed and writes the seed, replacing any file from an earlier run;
// a failed open or a short write ends the whole run with status 1.
void write(const char* target, const char* name, const QByteArray& bytes) {
    const QString dir = root + u'/' + QString::fromUtf8(target);
    QDir().mkpath(dir);
    QFile f(dir + u'/' + QString::fromUtf8(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}

// Every file read here was just written by one of the program's writers, so a file that cannot be
// opened ends the run instead of giving an empty seed.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return f.readAll();
}

// The records exactly as they lie in memory, with no compression around them.
QByteArray rawRecords(const std::vector<BlankRecord>& records) {
    return QByteArray(reinterpret_cast<const char*>(records.data()),
                      qsizetype(records.size() * sizeof(BlankRecord)));
}

// Fixed dates and texts, so the permit seeds are the same on every run. The texts include a line
// break written as CR LF, quotes, and leading and trailing spaces.
Permit filledPermit() {
    Permit p(QDate(2026, 12, 14));
    p.dtp2 = QDate(2026, 12, 15);
    p.setText(Field::Number, QStringLiteral("157"));
    p.setText(Field::Organisation, QStringLiteral("Центральные сети"));
    p.setText(Field::Manager, QStringLiteral("Морозов Н.П. гр. V"));
    p.setText(Field::Admitter, QStringLiteral("Волкова Е.А. гр. V"));
    p.setText(brigadeField(1), QStringLiteral("Богданов К.Ю. гр. IV"));
    p.setText(brigadeSpecialityField(1), QStringLiteral("электромонтер"));
    p.setText(Field::Place, QStringLiteral("ПС 110 кВ \"Новая\", В1Т 110"));
    p.setText(Field::What, QStringLiteral("Текущий ремонт выключателя"));
    p.setText(measureField(1, 1), QStringLiteral("ВЛ 10 кВ"));
    p.setText(measureField(2, 1), QStringLiteral("отключить QS1,\r\nзаземлить"));
    p.setText(instructionField(1), QStringLiteral(" в кавычках "));
    p.setText(Field::StartHour, QStringLiteral("8"));
    p.chbdaily = true;
    return p;
}

// Sets a given id in place of the one recordFromPermit produced, so each record gets a fixed,
// distinct id.
JournalRecord journalRecord(const Permit& p, const char* id) {
    JournalRecord r = recordFromPermit(p);
    r.setField(jf::id, QString::fromLatin1(id));
    return r;
}

} // namespace

int main(int argc, char** argv) {
    // Set even when the caller names a platform, so the seeds never depend on a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds CORPUS_FOLDER\n");
        return 1;
    }
    root = QString::fromLocal8Bit(argv[1]);
    // Holds the files that writers produce before they are read back as seeds; it is removed when
    // main returns.
    QTemporaryDir scratch;

    // Blanks: the standard blank, and pieces of it.
    const QByteArray standard = readAll(kStandardBlankResource);
    auto table = std::make_unique<BlankTable>();
    const BlankRead read = loadblankstream(standard, *table);
    // Only the first read.count entries of the table are copied, because the table can hold more
    // slots than the standard blank fills.
    const std::vector<BlankRecord> all(table->records.begin(),
                                        table->records.begin() + read.count);
    std::vector<BlankRecord> families;
    for (const BlankRecord& r : all) {
        const QString t = r.textString();
        if (t.startsWith(QStringLiteral("01")) || t.startsWith(QStringLiteral("02")) || r.isBlack())
            families.push_back(r);
    }
    // This takes the first 12 records, so the standard blank must hold at least 12 of them.
    const std::vector<BlankRecord> head(all.begin(), all.begin() + 12);
    write("blankfile", "standard.zvqb", standard);
    write("blankfile", "head.zvqb", deflateblank(head));
    // The first byte 1 is odd, so the blankfile target deflates the rest into a valid stream, and
    // the raw records reach the record reader as they are.
    write("blankfile", "head-payload", '\x01' + rawRecords(head));
    write("render", "families-cut", '\x01' + rawRecords(families));
    write("render", "head-pdf", '\x20' + rawRecords(head));
    QString text = QStringLiteral("# the first elements of the standard blank\n\n");
    for (const BlankRecord& r : head)
        text += blankTextLine(r) + u'\n';
    write("blanktext", "head.txt", text.toUtf8());

    // Settings: the program's defaults, and options changed.
    const QString ini = scratch.filePath(QStringLiteral("zolvek.ini"));
    Settings s;
    s.window = QRect(10, 20, 1320, 918);
    saveini(ini, s, false, false);
    write("loadini", "defaults.ini", readAll(ini));
    write("profile", "settings.ini", readAll(ini));
    s.fill.timeSeparator = QStringLiteral(".");
    s.fill.fourDigitYear = s.fill.noDeclension = s.fill.dashEmpty = true;
    s.mode = 0;
    s.fill.banner = QStringLiteral("\"в кавычках\"");
    // Removing the file first means the second save does not start from the defaults file written
    // above.
    QFile::remove(ini);
    saveini(ini, s, false, false);
    write("loadini", "changed.ini", readAll(ini));

    // Permits: one of this program, one of the earlier generation.
    const QString permit = scratch.filePath(QStringLiteral("permit.zvqp"));
    savepermit(permit, filledPermit());
    write("permitfile", "filled.zvqp", readAll(permit));
    write("profile", "permit.zvqp", readAll(permit));
    // A file in the earlier generation's layout, written out by hand: CR LF lines and a value made
    // of raw non-ASCII bytes.
    write("permitfile", "older.zvqo",
          QByteArray("[main]\r\nnum=12\r\ncbmain06=\xcc\xee\xf0\xee\xe7\xee\xe2\r\nchbmain02=0\r\n"
                     "dtp1=1.2.24\r\ndtp2=31.12.2024\r\nchbdaily=1\r\n"));

    // Journals: two records, and the same in the legacy layout of 83 fields.
    JournalTable journal;
    journal.append(journalRecord(filledPermit(), "1503241407053KDBAXEF"));
    journal.append(journalRecord(Permit(QDate(2025, 2, 3)), "2503241407053KDBAXEG"));
    write("journal", "two.dat", journal.toBytes(0));
    write("journalrestore", "two.dat", journal.toBytes(0));
    QByteArray legacy;
    // Each record becomes 83 fields, each written as one length byte and then its bytes; a
    // three-byte field, for example, becomes 03 followed by those three bytes. Fields 0 to 81 keep
    // their order, and the last one is the record's id.
    for (qsizetype i = 0; i < journal.count(); ++i) {
        for (int k = 0; k < 83; ++k) {
            const QByteArrayView field = journal.bytes(i, k < 82 ? k : jf::id);
            legacy += char(field.size());
            legacy += field;
        }
    }
    legacy += "\x06\x07\x06";
    write("legacyjournal", "two.dat", legacy);

    // The same two records as a server journal's local copy.
    JournalSnapshot copy;
    // There is one position and one version for each of the two records, and the positions
    // increase, as the journalcopy target requires of every copy it reads.
    copy.instance = "4f1c2a9e-instance";
    copy.syncMark = 812;
    copy.table = journal;
    copy.positions = {17, 40};
    copy.versions = {1, 3};
    const QString copyPath = scratch.filePath(QStringLiteral("copy"));
    // An empty string means the copy was written; any other string is the reason it failed.
    if (const QString why = writeJournalCopy(copyPath, kFuzzJournalCopyIdentity, copy);
        !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    write("journalcopy", "two.copy", readAll(copyPath));

    // The rules file as the first run writes it, and one an organisation made stricter.
    write("safetyrules", "defaults.ini", SafetyRules().toBytes());
    // The organisation rules differ from the defaults in three places: a least group for the
    // observer, issuer and manager not allowed together, and a lower greatest number of days.
    SafetyRules stricter;
    stricter.setLeastGroup(SafetyRole::Observer, true, 4);
    stricter.setAllowedTogether(SafetyRole::Issuer, SafetyRole::Manager, false);
    stricter.mostDays = 10;
    write("safetyrules", "stricter.ini", stricter.toBytes());

    // A reference book, and the desktop entry as the program writes it.
    write("bookfile", "Sprav_2", readAll(QStringLiteral(":/books/Sprav_2")));
    // Pointing the home and data folders at scratch makes registerfiletypes write its desktop
    // entry there, where it is read back below, and not in the user's real folders.
    for (const char* place : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        qputenv(place, scratch.path().toUtf8());
    registerfiletypes(QStringLiteral("/opt/zolvek/zolvek"));
    write("desktopentry", "entry.desktop",
          readAll(scratch.filePath(QStringLiteral("applications/") + kDesktopEntryName)));

    // A container shaped like the workbook the journal export patches: a deflated part and
    // a stored one.
    const std::optional<QByteArray> zip = zipArchive(
        {{QStringLiteral("xl/worksheets/sheet1.xml"), QByteArray("<worksheet><sheetView/></worksheet>")},
         {QStringLiteral("media/image1.png"), QByteArray("\x89PNG\r\n\x1a\n", 8), true}});
    if (!zip) {
        std::fprintf(stderr, "cannot build a zip container\n");
        return 1;
    }
    write("ziparchive", "workbook.zip", *zip);
    return 0;
}
