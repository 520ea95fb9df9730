#pragma once

#include <QString>

#include <initializer_list>

// An amount of money in whole units of 10^-places: cents, or tenths of a cent where prices are
// shown to three decimals. Every amount an order prints is one of these: a stored price becomes
// units once (its exact decimal value rounded, halves to even), a line amount is the units times
// its factors worked out exactly in decimal and rounded once, and a total is the sum of the
// printed line amounts, so that a document's total always equals the sum of its lines.
class Money {
public:
    static constexpr int Cents = 2;

    Money() = default;
    static Money ofUnits(qint64 units, int places = Cents);
    // A stored price: books keep a small addition to the rounded price (2.55 is stored as
    // 2.55001), which rounding at the cent takes away. Not a finite number gives 0.
    static Money ofPrice(double price, int places = Cents);

    // The exact decimal product of the amount and the factors (each taken as the decimal its
    // shortest text shows: 1.35, 21, 0.85), rounded at the amount's own unit, halves to even.
    // Amounts beyond the range of the units are held at its end.
    Money times(std::initializer_list<double> factors) const;

    Money& operator+=(const Money& other);
    Money operator+(const Money& other) const;

    qint64 units() const { return m_units; }
    int places() const { return m_places; }
    bool isZero() const { return m_units == 0; }
    bool isPositive() const { return m_units > 0; }
    bool operator==(const Money& other) const = default;
    double toDouble() const;

    // Plain decimal text with exactly the amount's places and no grouping: "1234.50", "-0.05".
    QString text() const;
    // The user's currency format ("$1,234.50"); with three places the plain text ("1234.567").
    QString currencyText() const;

private:
    qint64 m_units = 0;
    int m_places = Cents;
};
