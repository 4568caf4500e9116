// A permit as a journal record and back, and the record dialog's part of a record.
#include "core/journal/journaledit.h"
#include "core/journal/journalpermit.h"
#include "core/permit/catalogue.h"

#include "support/journalrecords.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zvq;

namespace {

// Every text field of the permit holds its own name, with blanks and control characters
// around it.
Permit everyFieldNamed() {
    // The date given here becomes the start date, which the record is expected to store as
    // "15.03.24".
    Permit p(QDate(2024, 3, 15));
    // Each text field gets its catalogue name wrapped in a blank and tab before it and a control
    // character and blank after it, so every record slot can be checked against the bare name once
    // the wrapping is trimmed away.
    for (const FieldDef& f : fieldCatalogue())
        p.setText(f.id, QStringLiteral(" \t") + f.name + QStringLiteral("\x01 "));
    // The end date is set apart from the text fields and is expected to come out as "01.12.31".
    p.dtp2 = QDate(2031, 12, 1);
    return p;
}

// The controls whose values the record's fields 0..104 hold, as the journal file has them.
QStringList journalControls() {
    // The list has 3 + 6 + 10 + 10 + 10 + 11 + 15 + 15 + 2 + 23 = 105 names, one for each slot
    // from 0 up to, but not including, jf::reserved.
    QStringList n;
    // For example, ("cbmer01", 1, 15) gives "cbmer0101" through "cbmer0115", because the number is
    // padded to two digits.
    const auto numbered = [&n](const char* prefix, int from, int to) {
        for (int i = from; i <= to; ++i)
            n << QString::asprintf("%s%02d", prefix, i);
    };
    // The first three slots are not in numeric order, so the number control "cbmain02" sits in
    // slot 2, after "cbmain03" and "cbmain04".
    n << "cbmain03"
      << "cbmain04"
      << "cbmain02";
    numbered("cbmain", 5, 10);
    numbered("cbbrig", 1, 10);
    numbered("cbbrigs1", 1, 10);
    n << "cbplace"
      << "cbwhat"
      << "dtp1"
      << "cbh1"
      << "cbm1"
      << "dtp2"
      << "cbh2"
      << "cbm2"
      << "chbdaily"
      << "cbdplace";
    numbered("cbou", 1, 11);
    numbered("cbmer01", 1, 15);
    numbered("cbmer02", 1, 15);
    n << "cbou12"
      << "cbcat";
    numbered("cbmer03", 1, 23);
    return n;
}

} // namespace

TEST(JournalPermit, RecordHoldsTheTrimmedFieldsInControlOrder) {
    const JournalRecord r = recordFromPermit(everyFieldNamed());
    const QStringList controls = journalControls();
    // The list length must match jf::reserved, or the loop below would compare against the wrong
    // names.
    ASSERT_EQ(controls.size(), jf::reserved);
    for (int k = 0; k < jf::reserved; ++k) {
        // These three slots hold a formatted date or a flag, not a control name, and are checked
        // on their own below.
        if (k == jf::startDate || k == jf::endDate || k == jf::daily)
            continue;
        EXPECT_EQ(r.field(k), controls[k]) << k;
    }
    EXPECT_EQ(r.field(jf::number), QStringLiteral("cbmain02"));
    // The third measure block starts at jf::measure3, so slot measure3 + 22 holds the 23rd and
    // last of its names.
    EXPECT_EQ(r.field(jf::measure3 + 22), QStringLiteral("cbmer0323"));
    EXPECT_EQ(r.field(jf::instruction12), QStringLiteral("cbou12"));
    EXPECT_EQ(r.field(jf::startDate), QStringLiteral("15.03.24"));
    EXPECT_EQ(r.field(jf::endDate), QStringLiteral("01.12.31"));
    EXPECT_EQ(r.field(jf::daily), QStringLiteral("0"));
    EXPECT_TRUE(r.field(jf::reserved).isEmpty());
    // The id is expected to be 13 digits followed by 7 capital letters from A to Y.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{13}[A-Y]{7}$")).match(r.field(jf::id)).hasMatch())
        << r.field(jf::id).toStdString();

    Permit daily = everyFieldNamed();
    daily.chbdaily = true;
    const JournalRecord d = recordFromPermit(daily);
    EXPECT_EQ(d.field(jf::daily), QStringLiteral("1"));
    // The same permit saved twice must get two different ids.
    EXPECT_NE(d.field(jf::id), r.field(jf::id)) << "every addition is a record of its own";
    // Leading blanks and line breaks are stripped, but the DEL at the end stops the trimming, so
    // the \x02 before it and the inner double blank stay.
    EXPECT_EQ(trimForRecord(QStringLiteral(" \r\n a  b\x02\x7f")), QStringLiteral("a  b\x02\x7f"));
}

TEST(JournalPermit, RestoreGivesBackTheRecordAndKeepsWhatItDoesNotHold) {
    const QDate today(2025, 6, 2);
    const Permit original = everyFieldNamed();
    // The permit already on screen supplies every field the record has no slot for.
    Permit screen(today);
    // These two measure rows have no journal slot, so the screen's text is expected to survive the
    // restore.
    screen.setText(measureField(1, 16), QStringLiteral("на экране 1-16"));
    screen.setText(measureField(2, 23), QStringLiteral("на экране 2-23"));
    // This row does have a journal slot, so the record's value replaces the screen's text.
    screen.setText(measureField(1, 1), QStringLiteral("заменится"));
    screen.chbdaily = true;

    const Permit back = permitFromRecord(recordFromPermit(original), screen, today);
    for (const FieldDef& f : fieldCatalogue()) {
        // Only text fields with a journal slot are compared, and each must come back as its bare
        // name.
        if (f.journalSlot >= 0 && isTextField(f)) {
            EXPECT_EQ(back.text(f.id), f.name) << f.journalSlot;
        }
    }
    EXPECT_EQ(back.dtp1, QDate(2024, 3, 15));
    EXPECT_EQ(back.dtp2, QDate(2031, 12, 1));
    // The record stored "0", and that wins over the screen's checked daily box.
    EXPECT_FALSE(back.chbdaily);
    EXPECT_EQ(back.text(measureField(1, 16)), QStringLiteral("на экране 1-16"));
    EXPECT_EQ(back.text(measureField(2, 23)), QStringLiteral("на экране 2-23"));

    // Stored forms the program never writes: dates become today, a flag other than "1" is off.
    JournalRecord odd =
        test::journalRecord().start(u"31.02.24").end(u"1.3.1999").field(jf::daily, u"1 ");
    // "31.02.24" is not a real date, so it falls back to today. "1.3.1999" is still read, as 1
    // March 1999. "1 " with a trailing blank does not count as "1".
    const Permit p = permitFromRecord(odd, screen, today);
    EXPECT_EQ(p.dtp1, today);
    EXPECT_EQ(p.dtp2, QDate(1999, 3, 1));
    EXPECT_FALSE(p.chbdaily);
    odd.setField(jf::daily, u"1");
    EXPECT_TRUE(permitFromRecord(odd, screen, today).chbdaily);
}

TEST(JournalPermit, RecordDialogValues) {
    const QDate today(2025, 6, 2);
    JournalTable t;
    // The record has no number, no start minute, and an end date that cannot be read.
    t.append(
        test::journalRecord().place(u"ПС-110").start(u"15.03.24", u"08").end(u"вчера").id(u"ID"));

    const RecordEdit shown = recordEdit(t, 0, today);
    // An empty number is shown as the placeholder text.
    EXPECT_EQ(shown.number, QStringLiteral("Без номера"));
    EXPECT_EQ(shown.start, QDate(2024, 3, 15));
    EXPECT_EQ(shown.end, today) << "an unreadable date shows today";
    EXPECT_EQ(shown.startHour, QStringLiteral("08"));
    // Empty hour and minute fields are shown as "00".
    EXPECT_EQ(shown.startMinute, QStringLiteral("00"));
    EXPECT_EQ(shown.endHour, QStringLiteral("00"));
    EXPECT_TRUE(shown.sameValues(shown));

    // Applying without touching anything keeps an empty number and the unreadable date.
    applyRecordEdit(t, 0, shown, shown);
    // Because nothing was changed, the number stays empty and the unreadable end date is not
    // overwritten with today. The minute, however, is stored as the "00" that was shown.
    EXPECT_TRUE(t.field(0, jf::number).isEmpty());
    EXPECT_EQ(t.field(0, jf::endDate), QStringLiteral("вчера"));
    EXPECT_EQ(t.field(0, jf::startMinute), QStringLiteral("00"));

    RecordEdit edited = shown;
    edited.number = QStringLiteral(" 7\t/\n24 ");
    edited.end = QDate(2024, 3, 16);
    edited.endHour = QStringLiteral(" 17 ");
    EXPECT_FALSE(edited.sameValues(shown));
    applyRecordEdit(t, 0, edited, shown);
    // Tab and newline are removed from the number, but its outer blanks are kept. The hour, by
    // contrast, is trimmed to "17".
    EXPECT_EQ(t.field(0, jf::number), QStringLiteral(" 7/24 ")) << "as typed, controls dropped";
    EXPECT_EQ(t.field(0, jf::endDate), QStringLiteral("16.03.24"));
    EXPECT_EQ(t.field(0, jf::endHour), QStringLiteral("17"));
    // Fields the dialog does not show are left untouched.
    EXPECT_EQ(t.field(0, jf::place), QStringLiteral("ПС-110"));
    EXPECT_EQ(t.field(0, jf::id), QStringLiteral("ID"));

    // Typing "Без номера" deliberately also stores no number.
    edited.number = QStringLiteral("Без номера");
    applyRecordEdit(t, 0, edited, shown);
    // Typing the placeholder text counts the same as leaving the number empty.
    EXPECT_TRUE(t.field(0, jf::number).isEmpty());
}
