#pragma once
// Identifier makers and random values.
//
// RandomSource is a small seedable generator. The process has one shared
// source behind the free functions; code that must give reproducible runs
// (the diet generator and its tests) takes a RandomSource of its own, seeded.

#include <QString>
#include <QtGlobal>

#include <random>

class RandomSource
{
public:
    RandomSource();                       // seeded from the system
    explicit RandomSource(quint64 seed);  // the same seed gives the same sequence

    void seed(quint64 seed);
    // An integer from low to high, both included, in any order, over the
    // whole int range.
    int between(int low, int high);
    // A real in [0, 1).
    double real();
    // count characters drawn uniformly from the alphabet (A to Z when empty).
    QString text(int count, const QString& alphabet = QString());

private:
    std::mt19937_64 m_engine;
};

// The process-wide source behind the free functions (guarded by a lock).
int RandomBetween(int low, int high);
QString RandomText(int count, const QString& alphabet = QString());
void SeedProcessRandom(quint64 seed);

// A new GUID as 32 upper-case hexadecimal digits, without braces or dashes.
QString NewGuidText();
// A new GUID in 22 characters of "#0123456789@ABC...XYZabc...xyz".
QString NewShortId();
// The 22-character form of a GUID given as 32 hex digits.
QString ShortIdFromGuidText(const QString& guidHex);
