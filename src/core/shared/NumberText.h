#pragma once

#include <QString>
#include <QVariant>

// Lenient number parsing and the rounding and number texts of printed amounts and prices. Rounding
// goes through decimal text and halves go to the even neighbour, so that amounts written to files
// and printed lists keep the digits the price books have always shown. None of these throws.

// Plain decimal text of a number with up to 15 significant digits, "." as decimal point, never an
// exponent; trailing zeros dropped ("2.5", "0.00001", "100000000000000000000"). "0" for NaN/inf.
QString ShortestNumberText(double x);

// The nearest whole number, a half going to the even neighbour (12.5 gives 12, 13.5 gives 14).
double RoundHalfEven(double x);

// Leading whole number of a text: "12.9" gives 12, "-3x" gives -3, "x3", "-" and "" give 0.
int LeadingInt(const QString& text);

// Number of a text or field value; understands fractions and mixed numbers ("3/4", "1 3/4").
// Anything it cannot read gives 0.
double TextToNumber(const QString& text);
double TextToNumber(const QVariant& value);
double TextToNumber(const char* text); // a literal would otherwise fit both overloads

// x rounded to n decimals (halves to even, scaled in single precision) plus 10^-(n+3), so that
// cutting the result to n decimals shows the rounded digits. 0 stays 0.
double RoundTo(double x, int n);

// Exactly n decimals, cut after RoundTo; "2.34" for (2, 2.345); no decimal point when n is 0.
QString FixedText(int n, double x);

// x taken in single precision, rounded to cents, always two decimals: "2.50".
QString TwoDecimalText(double x);

// The value rounded to n decimals as short text ("2.5", "3"); "0" for values within 10^-6 of 0.
QString RoundedText(double value, int n);

double RoundValue(double value, int n);
double Round2(double value);

// Round2 of the value with at least two decimals, right-aligned in a cell of `width` characters.
QString AmountText(const QVariant& value, int width);

// The value in the user's currency format with two decimals ("$1,234.50").
QString CurrencyText(const QVariant& value);

// Whole cents in the user's currency format ("$1,234.50"), every digit kept.
QString CurrencyCentsText(qint64 cents);

// The main window option "Prices to 3 decimals", which decides PriceText and PriceValue.
void SetPricesToThreeDecimals(bool on);
bool PricesToThreeDecimals();

QString PriceText(const QVariant& value);
double PriceValue(const QVariant& value);

// Factor and markup texts: long decimals rounded to four places, trailing zeros dropped.
QString TrimNumberText(const QString& text, bool blankZero);
