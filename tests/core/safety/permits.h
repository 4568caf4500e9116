#pragma once

// Permits the safety tests check: one as the rules ask, and the same with a producer whose
// group is too low for the installation.
#include "core/permit/permit.h"

namespace zvq::test {

// A permit for a 110 kV substation, five days long, with every role filled as the rules ask.
inline Permit goodPermit() {
    Permit p(QDate(2026, 3, 1));
    p.setText(Field::Organisation, QStringLiteral("Центральные сети"));
    p.setText(Field::Department, QStringLiteral("Подразделение 1"));
    p.setText(Field::Number, QStringLiteral("15"));
    p.setText(Field::Issuer, QStringLiteral("Соколов А.В. гр. V"));
    p.setText(Field::Manager, QStringLiteral("Морозов Н.П. гр. V"));
    p.setText(Field::Admitter, QStringLiteral("Волков С.Г. гр. IV"));
    p.setText(Field::Producer, QStringLiteral("Богданов К.Ю. гр. IV"));
    p.setText(Field::Observer, QStringLiteral("Воробьев А.А. гр. III"));
    p.setText(brigadeField(1), QStringLiteral("Федоров М.Е. гр. III"));
    p.setText(brigadeField(2), QStringLiteral("Михайлов Р.Т. гр. II"));
    p.setText(Field::Place, QStringLiteral("ПС 110 кВ \"Новая\""));
    p.dtp2 = QDate(2026, 3, 5);
    p.setText(Field::StartHour, QStringLiteral("08"));
    p.setText(Field::StartMinute, QStringLiteral("00"));
    p.setText(Field::EndHour, QStringLiteral("17"));
    p.setText(Field::EndMinute, QStringLiteral("00"));
    return p;
}

// The same under another number, its producer with group III.
inline Permit lowProducerPermit() {
    Permit p = goodPermit();
    p.setText(Field::Number, QStringLiteral("16"));
    p.setText(Field::Producer, QStringLiteral("Лебедев О.С. гр. III"));
    return p;
}

} // namespace zvq::test
