#pragma once
// Files of the earlier generations written the way their programs wrote
// them, under test keys of a keys file of the test's own: version-8 bank
// files and version-7 diet types.

#include "diet/OlderFiles.h"
#include "diet/UnitVelmora_Q11.h"

#include "core/AesText.h"
#include "core/CommaLine.h"
#include "core/LegacyKeys.h"
#include "core/TextChecksums.h"
#include "platform/text/AnsiCodec.h"

#include <QFile>
#include <QTemporaryDir>

namespace OlderFilesTest {

inline const QString BankPassphrase = QStringLiteral("frase de prueba de bancos");
inline const QString RapidoKey = QStringLiteral("clave rapida de prueba");

// A keys file holding the two bank keys, named in force while it lives.
struct TestKeys
{
    QTemporaryDir dir;
    QString path;
    explicit TestKeys(bool withRapido = true)
    {
        path = dir.filePath(QStringLiteral("claves.txt"));
        QFile f(path);
        (void)f.open(QIODevice::WriteOnly);
        f.write("ClaveBancos=" + BankPassphrase.toUtf8() + "\n");
        if (withRapido)
            f.write("ClaveEncriptaRapidoVM=" + RapidoKey.toUtf8() + "\n");
        f.close();
        SetLegacyKeysFile(path);
    }
    ~TestKeys() { SetLegacyKeysFile(QString()); }
};

// The scrambled form of a data line.
inline QString Scrambled(const QString& line)
{
    return QChar(0x00C5) + TVM_Q11::EncriptaRapidoVM(line, false, RapidoKey);
}

// A version-8 bank file: header lines, data lines, and the check line.
inline QByteArray Q8File(const QStringList& lines, const QString& formato = QStringLiteral("VM8Bv2"),
                         const QString& passphrase = BankPassphrase)
{
    QString text = QStringLiteral("Formato=") + formato + QStringLiteral("\r\nVersion=8\r\n[Data]\r\n")
                   + lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n[/Data]\r\n");
    const QString check = EncryptStrAES(QByteArray::number(StrChecksum(text)), UnicodeToAnsi(passphrase));
    text += QStringLiteral("CheckSum2=") + QChar(0x00C6) + check + QStringLiteral("\r\n");
    return UnicodeToAnsi(text);
}

inline QString CommaValues(const QStringList& values)
{
    QString line;
    for (const QString& v : values)
        CsvPutStr(line, v);
    return line;
}

// A version-7 diet type: premises of six values, columns with their columnSlots,
// days of cells of four values; the check line made from lines 0 to 6.
inline QByteArray VmpFile(const QString& exclusiones, const QList<QStringList>& premisas, const QList<int>& columnSlots,
                          const QList<QList<QStringList>>& dias, const QString& comidasTextos,
                          int lineCount = OlderFiles::VmpMinLines)
{
    QStringList l5{QString::number(premisas.size())};
    for (const QStringList& p : premisas)
        l5 += p;
    QStringList l6{QStringLiteral("0"), QString::number(columnSlots.size())};
    for (int s : columnSlots)
        l6 << QString::number(s);
    l6 << QString::number(dias.size()) << QString::number(columnSlots.size() - 1);
    for (const auto& dia : dias)
        for (const QStringList& cell : dia)
            l6 += cell;
    QStringList lines{OlderFiles::VmpFirstLine, QStringLiteral("Tipo"), QStringLiteral("x"), QStringLiteral("y"),
                      exclusiones, CommaValues(l5), CommaValues(l6)};
    lines << OlderFiles::VmpCheckValue(lines) << comidasTextos << QString();
    while (lines.size() > lineCount)
        lines.removeLast();
    return UnicodeToAnsi(lines.join(QStringLiteral("\r\n")));
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    (void)f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

} // namespace OlderFilesTest
