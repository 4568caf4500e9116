/*
 * Runs the command-line program through test::runZvq on permits and journals laid out in a
 * sandboxed folder, then checks exit codes and printed lines of "check" and "journal check".
 * Folder owns the sandbox and creates its data folder on construction. It saves permit files into
 * the sandbox root and appends records to the data folder's journal, and every path a test builds
 * derives from that sandbox. The runs here get exit code 0 with no remark, 2 once any remark is
 * printed, and 1 when a permit cannot be read. Remarks print as permit path, rule code and text
 * separated by tabs, and a rules file in the data folder changes which remarks appear.
 */
#include "core/base/cp1251.h"
#include "core/journal/journalpermit.h"
#include "core/journal/journalstore.h"
#include "core/permit/permitfile.h"
#include "core/safety/safetyrules.h"

#include "permits.h"
#include "support/cli.h"
#include "support/sandbox.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace zvq;
using test::goodPermit;
using test::lowProducerPermit;

namespace {

// The rule code and text expected for lowProducerPermit, joined by a tab. "check" prints it after
// the permit path and a tab, while "journal check" prints it after a lone leading tab.
const QString kLowProducerRemark = QStringLiteral(
    "cbmain08\tПроизводитель Лебедев О.С. гр. III: для работ в электроустановках выше 1000 В нужна группа не ниже IV");

struct Folder {
    test::Sandbox box;
    // Ends in a slash because tests append file names straight onto it, as in dir +
    // kSafetyRulesFileName. It is initialised from box, which is declared first and so is
    // constructed first.
    QString dir = box.path() + QStringLiteral("/data/");
    Folder() { QDir().mkpath(dir); }
    QString permit(const char* name, const Permit& p) const {
        // Permits go to the sandbox root, outside the folder given by --dir, so saving them adds
        // nothing to the journal.
        const QString path = box.path() + u'/' + QString::fromUtf8(name);
        // A failed save is flagged but the path is still returned, so the test goes on and its CLI
        // run shows the effect.
        EXPECT_TRUE(savepermit(path, p));
        return path;
    }
    void journal(const std::vector<Permit>& permits) const {
        Journal j(dir);
        // All permits go in through one update, one record each and in the given order, and the
        // callback returns true after appending. Later runs of the program then find these records
        // in the folder.
        j.update([&](JournalTable& t) {
            for (const Permit& p : permits)
                t.append(recordFromPermit(p));
            return true;
        });
    }
};

} // namespace

TEST(SafetyCli, CheckSaysEachRemarkWithItsFieldAndExitsTwo) {
    Folder f;
    const QString good = f.permit("good.zvqp", goodPermit());
    const QString low = f.permit("low.zvqp", lowProducerPermit());

    // A permit with no remark prints nothing on stdout.
    const test::CliRun clean = test::runZvq({"check", good, "--dir", f.dir});
    EXPECT_EQ(clean.code, 0) << clean.err.toStdString();
    EXPECT_EQ(clean.out, QString());

    // Only the low permit yields a line, and the good one stays silent; a single remark among
    // several permits is enough for exit code 2.
    const test::CliRun both = test::runZvq({"check", good, low, "--dir", f.dir});
    EXPECT_EQ(both.code, 2) << both.err.toStdString();
    EXPECT_EQ(both.lines(), QStringList({low + u'\t' + kLowProducerRemark}));

    // The readable permit's remark is still printed as the one line, yet the unreadable file makes
    // the run end with 1 rather than 2.
    const test::CliRun missing = test::runZvq({"check", low, f.box.path() + "/missing.zvqp", "--dir", f.dir});
    EXPECT_EQ(missing.code, 1) << "a permit that cannot be read is an error, whatever the others had";
    EXPECT_EQ(missing.lines().size(), 1);

    // The number is looked for in the journal of the folder.
    f.journal({goodPermit()});
    // The journal now holds a record made from goodPermit itself, so its number 15 is found as
    // already given and the cbmain02 remark appears.
    const test::CliRun repeated = test::runZvq({"check", good, "--dir", f.dir});
    EXPECT_EQ(repeated.code, 2);
    ASSERT_EQ(repeated.lines().size(), 1);
    EXPECT_TRUE(repeated.lines()[0].startsWith(good + QStringLiteral("\tcbmain02\tНаряд № 15 ")));
}

TEST(SafetyCli, TheRulesFileOfTheFolderDecidesAndADamagedOneIsSaid) {
    Folder f;
    const QString good = f.permit("good.zvqp", goodPermit());
    SafetyRules shorter;
    // goodPermit runs from 01.03 to 05.03, which counts as 5 calendar days, so a limit of 3 makes
    // the end-date rule fire.
    shorter.mostDays = 3;
    // Written under data/ because that is the folder passed with --dir, the one whose rules file
    // the program reads.
    f.box.write("data/" + kSafetyRulesFileName, shorter.toBytes());
    const test::CliRun strict = test::runZvq({"check", good, "--dir", f.dir});
    EXPECT_EQ(strict.code, 2);
    ASSERT_EQ(strict.lines().size(), 1);
    EXPECT_TRUE(strict.lines()[0].startsWith(good + QStringLiteral("\tdtp2\tНаряд выдан на 5 календарных дней")));
    // A valid rules file produces nothing on stderr.
    EXPECT_EQ(strict.err, QString());

    // Encoded in cp1251 with CRLF like the real file. Group VI is out of range, so the whole file
    // is refused rather than just this line.
    f.box.write("data/" + kSafetyRulesFileName, cp1251::encode(QStringLiteral("[Группы]\r\nВыдающий выше 1000 В=VI\r\n")));
    const test::CliRun damaged = test::runZvq({"check", good, "--dir", f.dir});
    EXPECT_EQ(damaged.code, 0) << "the defaults apply";
    EXPECT_TRUE(damaged.err.contains(f.dir + kSafetyRulesFileName));
    // The complaint names the file's full path and quotes the offending line as written.
    EXPECT_TRUE(damaged.err.contains(QStringLiteral("Выдающий выше 1000 В=VI")));
}

TEST(SafetyCli, JournalCheckReviewsEveryRecordAndCountsByRule) {
    Folder f;
    Permit later = goodPermit();
    later.dtp1 = QDate(2026, 4, 1);
    later.dtp2 = QDate(2026, 4, 2);
    // The journal holds number 15 in March, number 16 with the low producer, and number 15 again
    // in April, in that order.
    f.journal({goodPermit(), lowProducerPermit(), later});

    // Only records with remarks get a header line with their number and start date, each remark
    // follows on a tab-indented line, and a summary and one count per rule come last. The first
    // record has no remark and so prints nothing of its own.
    const test::CliRun all = test::runZvq({"journal", "check", "--dir", f.dir});
    EXPECT_EQ(all.code, 2) << all.err.toStdString();
    EXPECT_EQ(all.lines(), QStringList({
                               "№ 16 от 01.03.2026",
                               u'\t' + kLowProducerRemark,
                               "№ 15 от 01.04.2026",
                               "\tcbmain02\tНаряд № 15 этой организации и подразделения уже есть в журнале за "
                               "2026 год: запись от 01.03.2026",
                               "Проверено записей: 3, с замечаниями: 2",
                               "\tгруппа ниже нужной: 1",
                               "\tномер уже есть в журнале: 1",
                           }));

    // Up to 31 March only the first two records are checked, giving 4 lines: the header and remark
    // of number 16, the summary and a single count line.
    const test::CliRun march = test::runZvq({"journal", "check", "--dir", f.dir, "--to", "31.03.2026"});
    EXPECT_EQ(march.code, 2);
    EXPECT_EQ(march.lines().size(), 4);

    // Only the April record is in the period, yet the March record with the same number is still
    // looked up.
    const test::CliRun april = test::runZvq({"journal", "check", "--dir", f.dir, "--from", "01.04.2026", "--to", "30.04.2026"});
    EXPECT_EQ(april.code, 2) << "a record repeats a number given before the period too";

    // No record starts in May, so the run checks none, prints only the summary and exits 0.
    const test::CliRun none = test::runZvq({"journal", "check", "--dir", f.dir, "--from", "01.05.2026"});
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.lines(), QStringList({"Проверено записей: 0, с замечаниями: 0"}));
}
