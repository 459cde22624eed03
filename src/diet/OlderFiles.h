#pragma once
// The file formats of earlier generations that the bank module reads: the
// version-8 bank file (table lines under a check value enciphered with the
// older bank pass phrase) and the version-7 diet-type file (.vmp). Reading
// checks a file whole and gives what it holds; writing into a bank is the
// bank module's (TVM_Q11::ImportarBancoDeQ8, ImportarFormatoDe70).

#include <QString>
#include <QStringList>

#include <functional>

namespace OlderFiles {

// A version-8 bank file that passed its check line, check value and format.
struct Q8Bank
{
    bool fitness = false;           // "Formato=VM8Bdf"
    QStringList lineas;             // the lines of the data block, still scrambled
    bool conLineasCifradas = false; // some line starts with the scrambled-line mark
};

// Reads and checks the file; raises AppError with the bank module's message
// (missing check line, check without prefix, a check value that does not
// match, an unknown format, an empty data block) and LegacyKeyMissing when
// the older bank pass phrase is not in the keys file.
Q8Bank ReadQ8Bank(const QString& fn);

// A data line as written, unscrambled with the older fast scrambler's key
// when it carries the scrambled-line mark.
QString UnscrambleQ8Line(const QString& line, const QString& key);

// The wait panel of the version-8 bank import, installed once by the
// program: its text at most every 250 ms, an empty text when the import ends.
// The import shows nothing while none is installed or while the bank module's
// OcultarShowProgress is set.
void SetQ8ImportProgress(std::function<void(const QString& texto)> progress);
const std::function<void(const QString& texto)>& Q8ImportProgress();

// A version-7 diet type turned into the texts of a `Formatos` row.
struct Vmp
{
    QString Exclusiones;
    QString ComidasTextos;
    QString ListaComidas;
    QString ListaCCA;
    QString ListaPlatos;
};

inline const QString VmpFirstLine = QStringLiteral("Velmora Vantix 7");
constexpr int VmpCheckLine = 7;
constexpr int VmpMinLines = 10;

// Reads the file (missing lines count as empty); raises "E1453: Invalid
// Format String " or "E1456: Invalid ChkSum " followed by the path.
Vmp ReadVmp(const QString& path);

// The check value of a vmp file: StrChecksum6 of lines 0 to 6 joined, as decimal text.
QString VmpCheckValue(const QStringList& lineas);

} // namespace OlderFiles
