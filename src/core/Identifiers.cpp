/*
 * Draws random numbers and text from a Mersenne Twister engine and turns GUIDs into short
 * identifiers. The free functions share one generator and hold its lock for the whole draw; a
 * RandomSource owned by a caller has no lock. GUIDs come from QUuid, so seeding the shared source
 * does not make identifiers repeat.
 */
#include "core/Identifiers.h"

#include "core/TextRoutines.h"

#include <QMutex>
#include <QUuid>

namespace {

const QString ShortIdAlphabet =
    QStringLiteral("#0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
constexpr int ShortIdGroupBits = 6;

struct ProcessRandom
{
    QMutex lock;
    RandomSource source;
};

ProcessRandom& processRandom()
{
    // Built on first use, so it is ready even for a caller running during static initialisation.
    static ProcessRandom instance;
    return instance;
}

} // namespace

RandomSource::RandomSource() : m_engine(std::random_device{}()) {}

RandomSource::RandomSource(quint64 seed) : m_engine(seed) {}

void RandomSource::seed(quint64 seed) { m_engine.seed(seed); }

int RandomSource::between(int low, int high)
{
    // The distribution requires low <= high, so (9, 3) is drawn as (3, 9).
    if (low > high)
        std::swap(low, high);
    // The distribution works in its own width, so INT_MAX as the high bound
    // does not overflow.
    return std::uniform_int_distribution<int>(low, high)(m_engine);
}

double RandomSource::real() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine); }

QString RandomSource::text(int count, const QString& alphabet)
{
    const QString letters = alphabet.isEmpty() ? QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ") : alphabet;
    QString out;
    out.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i)
        out += letters[between(0, int(letters.size()) - 1)];
    return out;
}

int RandomBetween(int low, int high)
{
    ProcessRandom& r = processRandom();
    QMutexLocker locker(&r.lock);
    return r.source.between(low, high);
}

QString RandomText(int count, const QString& alphabet)
{
    ProcessRandom& r = processRandom();
    // One lock covers the whole string, so another thread's draws cannot fall between its
    // characters.
    QMutexLocker locker(&r.lock);
    return r.source.text(count, alphabet);
}

void SeedProcessRandom(quint64 seed)
{
    ProcessRandom& r = processRandom();
    QMutexLocker locker(&r.lock);
    r.source.seed(seed);
}

QString NewGuidText()
{
    return QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128)).toUpper();
}

// Each 6-bit group indexes the 64-character alphabet: 000001 gives "0". 128 bits make 21 full
// groups and one of 2 bits, so the last character is one of "#012".
QString ShortIdFromGuidText(const QString& guidHex)
{
    const QString bits = HexToBinStr(guidHex);
    QString out;
    for (qsizetype i = 0; i < bits.size(); i += ShortIdGroupBits)
        out += ShortIdAlphabet[BinToInt(bits.mid(i, ShortIdGroupBits))];
    return out;
}

QString NewShortId() { return ShortIdFromGuidText(NewGuidText()); }
